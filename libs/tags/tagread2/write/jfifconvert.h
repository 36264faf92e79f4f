// The camera text of an old JFIF picture turned into Exif values.
#ifndef TAGREAD2_JFIFCONVERT_H
#define TAGREAD2_JFIFCONVERT_H

#include "outbuf.h"
#include <string>

// Writes the template's TIFF structure into out and fills the conversion
// list with value texts made from the picture's camera text.
void ConvertJfifToExif(tagOUTBUF* out, tagTAGNODE* tmpl, tagTAGNODE* list,
                       const CImgFormat* picture, const BITMAPINFOHEADER* header, BOOL intel);
// level 0 IFD0, 1 Exif, 2 maker note.
void FillJfifValues(tagTAGNODE* nodes, const CImgFormat* picture, int level);
// The value text of one tag, or an empty string for none.
std::string GetJfifTagText(WORD tag, int level, const CImgFormat* picture);

// "2.8" as "28/10", "-0.7" as "-7/10", "1.05" as "105/100", "11" as "11/1":
// the text behind prefix read as a decimal number; empty when it is none.
std::string DecimalRational(const char* text, const char* prefix);
// Seconds since 1970 as an Exif date in UTC; the unknown date when the
// number is negative or the date does not come out as 19 characters.
std::string UtcDateText(long long seconds);

#endif
