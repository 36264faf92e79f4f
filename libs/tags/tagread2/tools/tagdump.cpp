// Prints what tagread2 reads from picture files, one line per item, so that
// the agreement test can compare it with exiftool and exiv2:
//   file NAME / format KIND / size W H / depth N / exifversion V
//   secondary OFFSET LENGTH / thumbnail W H
//   tag IFD<TAB>0xTTTT<TAB>TYPE<TAB>COUNT<TAB>VALUE
// A value's backslashes and control characters are escaped (\\, \t, \n,
// \r, \xHH), so that every item stays on its line and its fields apart.
#include <tagread2.h>
#include <stdio.h>
#include <string>

static std::string Escaped(const char* text)
{
    std::string out;
    char hex[8];
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (*p < 0x20 || *p == 0x7F) {
                sprintf(hex, "\\x%02X", *p);
                out += hex;
            } else {
                out += (char)*p;
            }
        }
    }
    return out;
}

static const char* Kind(const CImgFormat& f)
{
    if (f.IsTiff() == S_OK) return "tiff";
    if (f.IsExifJpeg() == S_OK) return "exifjpeg";
    if (f.IsSA_Jfif() == S_OK) return "jfif";
    if (f.IsJpeg() == S_OK) return "jpeg";
    if (f.IsBmp() == S_OK) return "bmp";
    if (f.IsRaw() == S_OK) return "raw";
    return "none";
}

static int PrintEntry(const CTiffFormat* tiff, IIF_EXIF::tagIFDE* e, const IIF_EXIF::KEYLIST& path,
                      const void*)
{
    CString ifd, tag, type, value;
    GetIFDNameString(ifd, path);
    WORD t = tiff->ToHost16(e->wTag), ty = tiff->ToHost16(e->wType);
    GetTypeString(type, ty);
    tiff->GetValueString(value, e, FALSE);
    printf("tag %s\t0x%.4x\t%s\t%lu\t%s\n", (const char*)ifd, t, (const char*)type,
           (unsigned long)tiff->ToHost32(e->dwCount), Escaped(value).c_str());
    return 1;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        CImgFile file;
        printf("file %s\n", argv[i]);
        if (file.MapToMemory(argv[i], 0) != S_OK) {
            printf("unreadable\n");
            continue;
        }
        printf("format %s\n", Kind(file));
        int w = 0, h = 0, depth = 0;
        if (file.GetPrimaryImageWidth(&w) == S_OK && file.GetPrimaryImageHeight(&h) == S_OK)
            printf("size %d %d\n", w, h);
        if (file.GetColorDepth(&depth) == S_OK)
            printf("depth %d\n", depth);
        DWORD version;
        if (file.GetExifVersion(&version) == S_OK)
            printf("exifversion %.4s\n", (const char*)&version);
        void* addr;
        int size;
        if (file.GetSecondaryImagePtr(&addr, &size) == S_OK)
            printf("secondary %ld %d\n", (long)((BYTE*)addr - (BYTE*)file.GetBaseAddr()), size);
        void* thumb;
        if (file.GetThumbnailImage(&thumb, 160, 120) == S_OK) {
            const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)thumb;
            printf("thumbnail %ld %ld\n", (long)bih->biWidth, (long)bih->biHeight);
            GlobalFree(thumb);
        }
        CTiffFormat tiff;
        if (file.GetTiffFormat(tiff) == S_OK)
            tiff.TraceIFD(PrintEntry, NULL);
    }
    return 0;
}
