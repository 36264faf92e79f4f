// The shooting date of a picture file read from its head alone, without
// loading or mapping the file: for callers that date many files one after
// another (the camera transfer sorts a card by it).
#ifndef TAGCORE_EXIFDATE_H
#define TAGCORE_EXIFDATE_H

#include <windows.h>

// What a head read takes: a JPEG's first segments (an Exif segment holds at
// most 64 KB), and when its Exif segment lies further, the first 256 KB.
const DWORD EXIF_DATE_HEAD_BYTES = 72 * 1024;
const DWORD EXIF_DATE_FAR_HEAD_BYTES = 256 * 1024;

// The text of DateTimeOriginal ("YYYY:MM:DD hh:mm:ss", at most 19
// characters, cut at a zero byte) of a JPEG stream's Exif segment or of a
// TIFF structure at the start of data. Its length; 0 when there is none, and
// also when the value lies outside the data. The text is not checked as a
// date: that is the caller's.
int FindExifDateTimeOriginal(const void* data, UINT64 size, char text[20]);

// The same read from an open file, from its current position: the first
// EXIF_DATE_HEAD_BYTES, more only for a JPEG whose Exif segment lies beyond
// them. The file's position is left behind what was read.
int ReadExifDateTimeOriginal(HANDLE file, char text[20]);

#endif
