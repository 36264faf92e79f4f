// The getters against what exiftool reads from the same files (made by
// make_fixtures.py, values in expected.txt).
#include <gtest/gtest.h>
#include <tagread.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include "testblocks.h"

namespace {

// Relative to the working directory, so the tests have to be started from the folder that holds
// fixtures.
const std::string DIR = "fixtures\\tagread\\";

struct Expected {
    std::string file, key, value;
};

// Splits each line at its first two tabs; the value takes the rest, further tabs included. A file
// that cannot be opened gives an empty list, which the first test reports.
std::vector<Expected> LoadExpected()
{
    std::vector<Expected> out;
    std::ifstream f(DIR + "expected.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        Expected e;
        std::getline(in, e.file, '\t');
        std::getline(in, e.key, '\t');
        std::getline(in, e.value);
        out.push_back(e);
    }
    return out;
}

// Reads the leading number and ignores what follows it, which the JFXX check relies on.
double Num(const std::string& s) { return strtod(s.c_str(), nullptr); }

double Unsigned(const U_RATIONAL& r) { return double(r.numerator) / double(r.denominator); }
// U_RATIONAL holds unsigned parts, so a signed Exif value has to be read back through LONG:
// 0xFFFFFFFF over 3 is -1/3.
double Signed(const U_RATIONAL& r)
{
    return double(LONG(r.numerator)) / double(LONG(r.denominator));
}

// Cuts at the first NUL, since a reader's size may or may not count the terminator. A failed
// getter gives "<missing>", which keeps it apart from an empty text.
std::string Text(const CImageInfo& info,
                 bool (CImageInfo::*getter)(void**, unsigned int&) const)
{
    void* data = nullptr;
    unsigned int size = 0;
    if (!(info.*getter)(&data, size))
        return "<missing>";
    std::string s(static_cast<const char*>(data), size);
    return s.substr(0, s.find('\0'));
}

// What the reader answers for an exiftool value, as a comparable text or
// number; each check returns a failure message or "".
typedef std::function<std::string(const CImageInfo&, const Expected&, const Bytes& file)> Check;

std::string Same(const std::string& got, const std::string& want)
{
    return got == want ? "" : "got '" + got + "' want '" + want + "'";
}

std::string Near(bool ok, double got, double want)
{
    if (!ok)
        return "getter failed";
    // The tolerance is relative above 1 and absolute below: 1600 may differ by 0.0016, 0.008 by
    // 0.000001. An infinite or NaN result from a zero denominator fails the comparison and is
    // reported.
    return std::fabs(got - want) <= 1e-6 * std::max(1.0, std::fabs(want))
               ? "" : "got " + std::to_string(got) + " want " + std::to_string(want);
}

Check TextOf(bool (CImageInfo::*getter)(void**, unsigned int&) const)
{
    return [getter](const CImageInfo& i, const Expected& e, const Bytes&) {
        return Same(Text(i, getter), e.value);
    };
}

// conv turns the stored value into the unit exiftool reports. The lambda captures by value because
// it outlives this call's parameters.
Check RationalOf(bool (CImageInfo::*getter)(U_RATIONAL&) const, bool sign,
                 double (*conv)(double) = nullptr)
{
    return [=](const CImageInfo& i, const Expected& e, const Bytes&) {
        U_RATIONAL r = {};
        bool ok = (i.*getter)(r);
        // Divides just when the getter succeeded; otherwise r is still 0/0.
        double v = ok ? (sign ? Signed(r) : Unsigned(r)) : 0;
        return Near(ok, conv ? conv(v) : v, Num(e.value));
    };
}

Check UintOf(bool (CImageInfo::*getter)(unsigned int&) const)
{
    return [getter](const CImageInfo& i, const Expected& e, const Bytes&) {
        unsigned int v = 0;
        bool ok = (i.*getter)(v);
        return Near(ok, v, Num(e.value));
    };
}

Check DateOf(bool (CImageInfo::*getter)(EXIFDATETIME&) const)
{
    return [getter](const CImageInfo& i, const Expected& e, const Bytes&) {
        EXIFDATETIME d = {};
        return (i.*getter)(d) ? Same(d.szDateTime, e.value) : "getter failed";
    };
}

// Axis 0 checks the width, any other the height.
Check Dimension(int axis)
{
    return [axis](const CImageInfo& i, const Expected& e, const Bytes&) {
        CSize s;
        bool ok = i.GetPrimaryImageDemension(s);
        return Near(ok, axis ? s.cy : s.cx, Num(e.value));
    };
}

// Exif stores aperture and shutter speed as APEX values, powers of two: aperture 4 is F4, and
// shutter speed 7 is 1/128 s. A shutter speed of -1 is 2 s, so that tag is read as signed.
double Apex2FNumber(double v) { return std::pow(2.0, v / 2); }
double Apex2Seconds(double v) { return std::pow(2.0, -v); }

// Maps exiftool's group and tag name to the check of the matching getter. The table is built on
// the first call and shared afterwards. A key without an entry here is passed over by the test, so
// a new getter is compared once its key is added.
const std::map<std::string, Check>& Checks()
{
    static const std::map<std::string, Check> checks = {
        {"IFD0:Make", TextOf(&CImageInfo::GetMakerName)},
        {"IFD0:Model", TextOf(&CImageInfo::GetModel)},
        {"IFD0:Software", TextOf(&CImageInfo::GetSoftware)},
        {"IFD0:ImageDescription", TextOf(&CImageInfo::GetImageDescription)},
        {"IFD0:Orientation", UintOf(&CImageInfo::GetOrientation)},
        {"ExifIFD:DateTimeOriginal", DateOf(&CImageInfo::GetDateTime)},
        {"ExifIFD:CreateDate", DateOf(&CImageInfo::GetDateTimeDigitized)},
        {"ExifIFD:ExposureTime", RationalOf(&CImageInfo::GetExposureTime, false)},
        {"ExifIFD:FNumber", RationalOf(&CImageInfo::GetFNumber, false)},
        {"ExifIFD:FocalLength", RationalOf(&CImageInfo::GetFocalLength, false)},
        {"ExifIFD:ExposureCompensation", RationalOf(&CImageInfo::GetExposureBias, true)},
        {"ExifIFD:BrightnessValue", RationalOf(&CImageInfo::GetBrightness, true)},
        {"ExifIFD:ApertureValue", RationalOf(&CImageInfo::GetApertureValue, false, Apex2FNumber)},
        {"ExifIFD:ShutterSpeedValue", RationalOf(&CImageInfo::GetShutterSpeed, true, Apex2Seconds)},
        {"ExifIFD:ISO", UintOf(&CImageInfo::GetISOSpeed)},
        {"ExifIFD:ExposureProgram", UintOf(&CImageInfo::GetExposureProgram)},
        {"ExifIFD:Flash", UintOf(&CImageInfo::GetFlash)},
        {"ExifIFD:LightSource", UintOf(&CImageInfo::GetLightSource)},
        {"ExifIFD:MeteringMode", UintOf(&CImageInfo::GetMeteringMode)},
        {"ExifIFD:ExifImageWidth", Dimension(0)},
        {"ExifIFD:ExifImageHeight", Dimension(1)},
        {"ExifIFD:UserComment",
         [](const CImageInfo& i, const Expected& e, const Bytes&) {
             void* data = nullptr;
             unsigned int size = 0;
             // An Exif user comment starts with an eight-byte character code; the size test also
             // keeps size - 8 from wrapping around.
             if (!i.GetUserComment(&data, size) || size < 8)
                 return std::string("getter failed");
             std::string s(static_cast<const char*>(data) + 8, size - 8);
             s = s.substr(0, s.find('\0'));
             // Drops the blanks that pad the comment. For a comment of blanks alone
             // find_last_not_of gives npos, and npos + 1 is 0, which leaves an empty text.
             return Same(s.substr(0, s.find_last_not_of(' ') + 1), e.value);
         }},
        {"IFD1:ThumbnailOffset",
         [](const CImageInfo& i, const Expected& e, const Bytes& file) {
             void* data = nullptr;
             unsigned int size = 0;
             if (!i.GetThumbnail(&data, size))
                 return std::string("getter failed");
             // The block is the file's head: find the thumbnail by content.
             const BYTE* p = static_cast<const BYTE*>(data);
             size_t at = static_cast<size_t>(Num(e.value));
             // The expected offset counts from the file's start while the getter returns a pointer
             // into its own block, so the bytes are compared instead of the positions. The range
             // test comes first, so that memcmp stays inside the file.
             return at + size <= file.size() && memcmp(&file[at], p, size) == 0
                        ? "" : std::string("thumbnail bytes differ");
         }},
        {"IFD1:ThumbnailLength",
         [](const CImageInfo& i, const Expected& e, const Bytes&) {
             void* data = nullptr;
             unsigned int size = 0;
             bool ok = i.GetThumbnail(&data, size);
             return Near(ok, size, Num(e.value));
         }},
        {"JFXX:ThumbnailImage",
         [](const CImageInfo& i, const Expected& e, const Bytes&) {
             void* data = nullptr;
             unsigned int size = 0;
             // "(Binary data 369 bytes, ...)"
             bool ok = i.GetThumbnail(&data, size);
             // The number starts at index 13, behind "(Binary data "; Num stops at the blank that
             // follows it.
             return Near(ok, size, Num(e.value.substr(13)));
         }},
        {"PictureInfo:ImageSize",
         [](const CImageInfo& i, const Expected& e, const Bytes&) {
             CSize s;
             if (!i.GetPrimaryImageDemension(s))
                 return std::string("getter failed");
             // Joined with a hyphen, as the camera's text writes the size.
             return Same(std::to_string(s.cx) + "-" + std::to_string(s.cy), e.value);
         }},
        {"PictureInfo:DateTimeOriginal", DateOf(&CImageInfo::GetDateTime)},
        {"PictureInfo:ExposureTime", RationalOf(&CImageInfo::GetExposureTime, false)},
        {"PictureInfo:FNumber", RationalOf(&CImageInfo::GetFNumber, false)},
        {"PictureInfo:Flash", UintOf(&CImageInfo::GetFlash)},
        {"PictureInfo:Macro", UintOf(&CImageInfo::GetMacroMode)},
        {"PictureInfo:CameraType",
         [](const CImageInfo& i, const Expected& e, const Bytes&) {
             // The text reader copies five characters without a NUL; the sixth, zeroed byte ends
             // the string.
             char type[6] = {};
             return i.GetCameraType(type) ? Same(type, e.value) : "getter failed";
         }},
    };
    return checks;
}

}

// Walks the expected values, runs the check of each known key and counts the comparisons per file.
// The minimum counts at the end keep the test from passing when keys are renamed or missing and
// nothing is compared.
TEST(Agreement, GettersReadWhatExiftoolReads)
{
    std::vector<Expected> expected = LoadExpected();
    ASSERT_FALSE(expected.empty()) << "run make_fixtures.py first";
    std::map<std::string, int> compared;
    std::map<std::string, CImageInfo> infos;
    for (const Expected& e : expected) {
        auto check = Checks().find(e.key);
        if (check == Checks().end())
            continue;
        CImageInfo& info = infos[e.file];
        // The count is still zero at a file's first known key, so each file is loaded once and its
        // CImageInfo serves the later keys. The result 2 means that the information was loaded and
        // recognised.
        if (compared[e.file] == 0) {
            ASSERT_EQ(info.LoadFileHeader((DIR + e.file).c_str()), 2u) << e.file;
        }
        Bytes file = ReadAll(DIR + e.file);
        EXPECT_EQ(check->second(info, e, file), "") << e.file << " " << e.key;
        // Counts failed comparisons too, so the totals tell how much was checked, not how much
        // agreed.
        ++compared[e.file];
    }
    // Every fixture was compared on most of its values.
    EXPECT_GE(compared["exif_ii.jpg"], 20);
    EXPECT_GE(compared["exif_mm.jpg"], 20);
    EXPECT_GE(compared["exif.tif"], 18);
    EXPECT_GE(compared["jfif_text.jpg"], 8);
    // These files put other segments before the Exif one, which shifts its place in the file; a
    // lower count is asked of them.
    for (const char* placed : {"jfif_exif.jpg", "xmp_first.jpg", "app0s_first.jpg", "icc_orient5.jpg"})
        EXPECT_GE(compared[placed], 6) << placed;
}

TEST(Agreement, KindsOfTheFixtures)
{
    const struct {
        const char* file;
        unsigned kind;
    } cases[] = {
        {"exif_ii.jpg", IMGINFO_KIND_EXIF}, {"exif_mm.jpg", IMGINFO_KIND_EXIF},
        {"exif.tif", IMGINFO_KIND_EXIF},   {"maker_ii.jpg", IMGINFO_KIND_EXIF},
        {"jfif_text.jpg", IMGINFO_KIND_JFIFTEXT},
        // The Exif segment behind a JFIF APP0, an ICC profile, an XMP
        // packet or several APP0 segments.
        {"jfif_exif.jpg", IMGINFO_KIND_EXIF}, {"icc_orient1.jpg", IMGINFO_KIND_EXIF},
        {"xmp_first.jpg", IMGINFO_KIND_EXIF}, {"app0s_first.jpg", IMGINFO_KIND_EXIF},
    };
    for (const auto& c : cases) {
        CImageInfo info;
        EXPECT_EQ(info.LoadFileHeader((DIR + c.file).c_str()), 2u) << c.file;
        EXPECT_EQ(info.GetFileType(), c.kind) << c.file;
    }
    // The file opens with a JFIF APP0, yet the Exif reader has to answer: the base class's
    // GetEXIFPointer, which the JFIF text reader inherits, returns false.
    CImageInfo info;
    ASSERT_EQ(info.LoadFileHeader((DIR + "jfif_exif.jpg").c_str()), 2u);
    EXPECT_TRUE(info.GetEXIFPointer());
}

// Every orientation survives wherever the segment stands.
TEST(Agreement, EveryOrientationBehindAnIccProfile)
{
    // Exif defines the orientations 1 to 8, and there is one fixture for each.
    for (unsigned n = 1; n <= 8; ++n) {
        std::string file = "icc_orient" + std::to_string(n) + ".jpg";
        CImageInfo info;
        ASSERT_EQ(info.LoadFileHeader((DIR + file).c_str()), 2u) << file;
        // Zero is no orientation, so a getter that writes nothing cannot match n.
        unsigned int orientation = 0;
        EXPECT_TRUE(info.GetOrientation(orientation)) << file;
        EXPECT_EQ(orientation, n) << file;
        void* data;
        unsigned int size;
        // Thumbnail offsets count from the TIFF header inside the segment, so the thumbnail has to
        // be found however far the ICC profile pushes that segment back.
        EXPECT_TRUE(info.GetThumbnail(&data, size)) << file;
    }
}

TEST(Agreement, BigAndLittleEndianGiveEqualValues)
{
    CImageInfo ii, mm;
    ASSERT_EQ(ii.LoadFileHeader((DIR + "exif_ii.jpg").c_str()), 2u);
    ASSERT_EQ(mm.LoadFileHeader((DIR + "exif_mm.jpg").c_str()), 2u);
    U_RATIONAL a, b;
    ASSERT_TRUE(ii.GetExposureBias(a));
    ASSERT_TRUE(mm.GetExposureBias(b));
    // The parts are compared one by one, so that equal quotients such as 1/3 and 2/6 do not pass
    // for equal data.
    EXPECT_EQ(a.numerator, b.numerator);
    EXPECT_EQ(a.denominator, b.denominator);
    // Text has no byte order of its own, but its tag, count and offset do, so this compares how
    // the two directories are read.
    EXPECT_EQ(Text(ii, &CImageInfo::GetModel), Text(mm, &CImageInfo::GetModel));
}
