// The reader of JFIF files whose camera left its shooting data as a text
// block in an APP12 segment, and whose thumbnail may stand in a JFXX
// extension segment.
#ifndef TAGREAD_JFIFREADER_H
#define TAGREAD_JFIFREADER_H

#include "inforeader.h"
#include <string>

class CJfifInfoReader : public CImageInfoReader {
public:
    CJfifInfoReader() : CImageInfoReader(IMGINFO_KIND_JFIFTEXT) {}

    bool Identify(const void* data, unsigned* size) override;
    bool LoadBlock(CByteArray& out, CFile& in) override;

    bool GetDateTime(EXIFDATETIME& date) const override;
    bool GetThumbnail(void** data, unsigned int& size) const override;
    bool GetPrimaryImageDemension(CSize& size) const override;
    bool GetCameraType(char* const type) const override;
    bool GetSpecialFunction(unsigned int* const values) const override;
    bool GetMacroMode(unsigned int& value) const override;
    bool GetFNumber(U_RATIONAL& value) const override;
    bool GetExposureTime(U_RATIONAL& value) const override;
    bool GetFlash(unsigned int& value) const override;
    bool GetUserComment(void** data, unsigned int& size) const override;
    bool GetMakerName(void** data, unsigned int& size) const override;

    // The segment with this marker (FF D8 at the start skipped), or null.
    static const BYTE* FindJpegSegment(const BYTE* start, size_t size, WORD marker);

private:
    // A value in the camera text: where it starts and where the text ends.
    struct TextValue {
        const BYTE* at;
        const BYTE* end;
    };
    bool FindTextValue(const char* section, const char* item, TextValue& value) const;
    // The value's text up to its line's end, for the C library's readers.
    static std::string ValueLine(const TextValue& value);
    bool ReadNumber(const char* section, const char* item, long long& number) const;
};

#endif
