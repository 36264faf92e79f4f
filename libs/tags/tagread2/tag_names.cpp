// Display names of TIFF, Exif, GPS, interoperability and maker-note tags,
// of the TIFF field types and of the IFDs a trace walks.
#include "tagread2_internal.h"
#include <stdio.h>

namespace {

// Turns numeric tag ids, field types and key paths into text for display, using fixed tables that
// are scanned from the top. A caller first gets a directory name from its key path, then passes
// that name back with a tag; the name alone picks the table, so the strings produced by the one
// function and compared in the other must stay identical. Numbers without an entry come out as
// hexadecimal text, so there is no failure result. Each function writes into the caller's string
// and returns a pointer obtained from it, which holds only until that string is changed or
// destroyed.
struct TagName {
    DWORD tag;          // only the low 16 bits are compared
    // Null only in the closing row of a table, which the scan stops at before the name is used.
    const char* name;
};

// Serves every directory in the main chain, from "0th IFD" onwards. The tables cannot be merged,
// because ids are reused: 0x0201 is JPEG_INTERCHANGE_FORMAT here but RESOLUTION_MODE in the maker
// note.
const TagName kIfd0[] = {
    { 0x0100, "IMAGE_WIDTH" }, { 0x0101, "IMAGE_LENGTH" }, { 0x0102, "BITS_PER_SAMPLE" },
    { 0x0103, "COMPRESSION" }, { 0x0106, "PHOTOMETRICINTERPRETATION" }, { 0x0112, "ORIENTATION" },
    { 0x0115, "SAMPLES_PER_PIXEL" }, { 0x011C, "PLANAR_CONFIGURATION" },
    { 0x0212, "Y_CB_CR_SUB_SAMPLING" }, { 0x0213, "Y_CB_CR_POSITIONING" },
    { 0x011A, "X_RESOLUTION" }, { 0x011B, "Y_RESOLUTION" }, { 0x0128, "RESOLUTION_UNIT" },
    { 0x0111, "STRIP_OFFSETS" }, { 0x0116, "ROWS_PER_STRIP" }, { 0x0117, "STRIP_BYTE_COUNTS" },
    { 0x0201, "JPEG_INTERCHANGE_FORMAT" }, { 0x0202, "JPEG_INTERCHANGE_FORMAT_LENGTH" },
    { 0x012D, "TRANSFER_FUNCTION" }, { 0x013E, "WHITE_POINT" }, { 0x013F, "PRIMARY_CHROMATICITIES" },
    { 0x0211, "Y_CB_CR_COEFFICIENTS" }, { 0x0214, "REFERENCE_BLACK_WHITE" }, { 0x0132, "DATE_TIME" },
    { 0x010E, "IMAGE_DESCRIPTION" }, { 0x010F, "MAKE" }, { 0x0110, "MODEL" }, { 0x0131, "SOFTWARE" },
    { 0x013B, "ARTIST" }, { 0x8298, "COPYRIGHT" }, { 0x8769, "EXIF_IFD_POINTER" },
    { 0x8825, "GPS_INFO_IFD_POINTER" }, { 0x9216, "TIFF_EPSTANDARD_ID" }, { 0x00FE, "NEW_SUBFILE_TYPE" },
    { 0xC4A5, "PRINT_IMAGE_MATCHING" }, { 0xFFFF, NULL },
};

// Some texts also occur in the maker-note table, for example APERTURE_VALUE for 0x9202 here and
// 0x1002 there, so a name identifies a tag only together with its directory.
const TagName kExif[] = {
    { 0x9000, "EXIF_VERSION" }, { 0xA000, "FLASH_PIX_VERSION" }, { 0xA001, "COLOR_SPACE" },
    { 0x9101, "COMPONENTS_CONFIGURATION" }, { 0x9102, "COMPRESSED_BITS_PER_PIXEL" },
    { 0xA002, "PIXEL_X_DIMENSION" }, { 0xA003, "PIXEL_Y_DIMENSION" }, { 0x927C, "MAKER_NOTE" },
    { 0x9286, "USER_COMMENT" }, { 0xA004, "RELATED_SOUND_FILE" }, { 0x9003, "DATE_TIME_ORIGINAL" },
    { 0x9004, "DATE_TIME_DIGITIZED" }, { 0x9290, "SUB_SEC_TIME" }, { 0x9291, "SUB_SEC_TIME_ORIGINAL" },
    { 0x9292, "SUB_SEC_TIME_DIGITIZED" }, { 0x829A, "EXPOSURE_TIME" }, { 0x829D, "F_NUMBER" },
    { 0x8822, "EXPOSURE_PROGRAM" }, { 0x8824, "SPECTRAL_SENSITIVITY" }, { 0x8827, "ISO_SPEED_RATINGS" },
    { 0x8828, "OECF" }, { 0x9201, "SHUTTER_SPEED_VALUE" }, { 0x9202, "APERTURE_VALUE" },
    { 0x9203, "BRIGHTNESS_VALUE" }, { 0x9204, "EXPOSURE_BIAS_VALUE" }, { 0x9205, "MAX_APERTURE_VALUE" },
    { 0x9206, "SUBJECT_DISTANCE" }, { 0x9207, "METERING_MODE" }, { 0x9208, "LIGHT_SOURCE" },
    { 0x9209, "FLASH" }, { 0x920A, "FOCAL_LENGTH" }, { 0x9214, "SUBJECT_AREA" },
    { 0xA20B, "FLASH_ENERGY" }, { 0xA20C, "SPATIAL_FREQUENCY_RESPONSE" },
    { 0xA20E, "FOCAL_PLANE_X_RESOLUTION" }, { 0xA20F, "FOCAL_PLANE_Y_RESOLUTION" },
    { 0xA210, "FOCAL_PLANE_RESOLUTION_UNIT" }, { 0xA214, "SUBJECT_LOCATION" },
    { 0xA215, "EXPOSURE_INDEX" }, { 0xA217, "SENSING_METHOD" }, { 0xA300, "FILE_SOURCE" },
    { 0xA301, "SCENE_TYPE" }, { 0xA302, "CFA_PATTERN" }, { 0xA401, "CUSTOM_RENDERED" },
    { 0xA402, "EXPOSURE_MODE" }, { 0xA403, "WHITE_BALANCE" }, { 0xA404, "DIGITAL_ZOOM_RATIO" },
    { 0xA405, "FOCAL_LENGTHIN_35MM_FILM" }, { 0xA406, "SCENE_CAPTURE_TYPE" }, { 0xA407, "GAIN_CONTROL" },
    { 0xA408, "CONTRAST" }, { 0xA409, "SATURATION" }, { 0xA40A, "SHARPNESS" },
    { 0xA40B, "DEVICE_SETTING_DESCRIPTION" }, { 0xA40C, "SUBJECT_DISTANCE_RANGE" },
    { 0xA420, "IMAGE_UNIQUE_ID" }, { 0xA005, "INTEROPERABILITY_IFD_POINTER" }, { 0xFFFF, NULL },
};

// Tag 0 is a real entry here, which is why the tables end with 0xFFFF and not with a zero row.
const TagName kGps[] = {
    { 0x00, "GPSVersionID" }, { 0x01, "GPSLatitudeRef" }, { 0x02, "GPSLatitude" },
    { 0x03, "GPSLongitudeRef" }, { 0x04, "GPSLongitude" }, { 0x05, "GPSAltitudeRef" },
    { 0x06, "GPSAltitude" }, { 0x07, "GPSTimeStamp" }, { 0x08, "GPSSatellites" }, { 0x09, "GPSStatus" },
    { 0x0A, "GPSMeasureMode" }, { 0x0B, "GPSDOP" }, { 0x0C, "GPSSpeedRef" }, { 0x0D, "GPSSpeed" },
    { 0x0E, "GPSTrackRef" }, { 0x0F, "GPSTrack" }, { 0x10, "GPSImgDirectionRef" },
    { 0x11, "GPSImgDirection" }, { 0x12, "GPSMapDatum" }, { 0x13, "GPSDestLatitudeRef" },
    { 0x14, "GPSDestLatitude" }, { 0x15, "GPSDestLongitudeRef" }, { 0x16, "GPSDestLongitude" },
    { 0x17, "GPSDestBearingRef" }, { 0x18, "GPSDestBearing" }, { 0x19, "GPSDestDistanceRef" },
    { 0x1A, "GPSDestDistance" }, { 0x1B, "GPSProcessingMethod" }, { 0x1C, "GPSAreaInformation" },
    { 0x1D, "GPSDateStamp" }, { 0x1E, "GPSDifferential" }, { 0xFFFF, NULL },
};

// Rows need no sorting, since the scan is linear; 0xFFFE is an ordinary entry and must not be
// mistaken for the 0xFFFF that ends the table.
const TagName kMakerNote[] = {
    { 0x0100, "THUMBNAIL_FILE" }, { 0x0200, "SPECIAL_FUNCTION" }, { 0x0201, "RESOLUTION_MODE" },
    { 0x0202, "MACRO_MODE" }, { 0x0203, "COLOR_MODE" }, { 0x0204, "DIGITAL_ZOOM" },
    { 0x0205, "ANGLE_OF_VIEW" }, { 0x0206, "ABBERATION" }, { 0x0207, "CAMERA_TYPE" },
    { 0x0208, "PICTURE_INFO" }, { 0x0209, "CAMERA_ID" }, { 0x0FF0, "DIAGNOSTIC_INFO" },
    { 0xFFFE, "PROTECT" }, { 0x0F00, "DIAGNOSTIC" }, { 0x1000, "TIME_VALUE" },
    { 0x1001, "SENSITIVE_VALUE" }, { 0x1002, "APERTURE_VALUE" }, { 0x1003, "BRIGHTNESS_VALUE" },
    { 0x1004, "FLASH_MODE" }, { 0x1005, "FLASH_CONDITION" }, { 0x1006, "COMPENSATION_VALUE" },
    { 0x1007, "IMAGE_SENSOR_TEMPERATURE" }, { 0x1008, "LENS_TEMPERATURE" }, { 0x1009, "LIGHT_CONDITION" },
    { 0x100A, "FOCUS_RANGE" }, { 0x100B, "FOCUS_MODE" }, { 0x100C, "DISTANCE" },
    { 0x100D, "ZOOM_STEP_COUNT" }, { 0x100E, "FOCUS_STEP_COUNT" }, { 0x100F, "SHARPNESS" },
    { 0x1010, "FLASH_CHARGE_LEVEL" }, { 0x1011, "COLOR_MATRIX" }, { 0x1012, "VALUE_OF_ZEZARER_BLACK" },
    { 0x1013, "COLOR_TEMPERATURE_BG" }, { 0x1014, "COLOR_TEMPERATURE_RG" }, { 0x1015, "WB_MODE" },
    { 0x1016, "WB_AREA_NUMBER" }, { 0x1017, "WB_R_GAIN" }, { 0x1018, "WB_B_GAIN" },
    { 0x1019, "COLOR_MATRIX_NUMBER" }, { 0x101A, "SERIAL_NUMBER" }, { 0x101B, "EXTERNAL_FLASH_AE1_0" },
    { 0x101C, "EXTERNAL_FLASH_AE2_0" }, { 0x101D, "INTERNAL_FLASH_AE1_0" }, { 0x101E, "INTERNAL_FLASH_AE2_0" },
    { 0x101F, "EXTERNAL_FLASH_AE1" }, { 0x1020, "EXTERNAL_FLASH_AE2" }, { 0x1021, "INTERNAL_FLASH_AE1" },
    { 0x1022, "INTERNAL_FLASH_AE2" }, { 0x1023, "FLASH_COMPENSATION_VALUE" },
    { 0x1024, "INTERNAL_FLASH_TABLE" }, { 0x1025, "EXTERNAL_FLASH_GVALUE" },
    { 0x1026, "EXTERNAL_FLASH_BOUNCE" }, { 0x1027, "EXTERNAL_FLASH_ZOOM" }, { 0x1028, "EXTERNAL_FLASH_MODE" },
    { 0x1029, "TONE_MODE" }, { 0x102A, "VALUE_OF_ENHANCER" }, { 0x102B, "CHROMASUPPLESS" },
    { 0x102C, "VALID_BITS_PER_PIXEL" }, { 0x102D, "VALUE_OF_CORING" }, { 0x102E, "OUTPUT_IMAGE_WIDTH" },
    { 0x102F, "OUTPUT_IMAGE_LENGTH" }, { 0x1030, "SCENE_DETECT" }, { 0x1031, "SCENE_AREA" },
    { 0x1032, "HAF_FINAL" }, { 0x1033, "SCENE_DETECT_DATA" }, { 0x1034, "JPEG_COMPENSATION_RATE" },
    { 0x1035, "PLAYPIC_FORMAT" }, { 0x1036, "PLAYPIC_OFFSET" }, { 0x1037, "PLAYPIC_LENGTH" },
    { 0x1038, "AF_RESULT" }, { 0x1039, "CCD_SCAN_MODE" }, { 0x103A, "NOISE_REDUCTION" },
    { 0x103B, "INFINITY_LENS_STEP" }, { 0x103C, "NEAR_LENS_STEP" }, { 0x103D, "BRIGHTNESS_VALUE_CENTER" },
    { 0x103E, "BRIGHTNESS_VALUE_AROUND" }, { 0x103F, "NUM_OF_FIELD" }, { 0x0E00, "PRINT_MATCHING" },
    { 0xFFFF, NULL },
};

// These ids overlap the GPS ones: 0x0001 is GPSLatitudeRef in that table.
const TagName kInterop[] = {
    { 0x0001, "INTEROPERABILITY_INDEX" }, { 0x0002, "EXIF_RULE_VERSION" }, { 0xFFFF, NULL },
};

// Here the tag column holds a field type code, so that the same scan serves both kinds of number.
const TagName kTypes[] = {
    { 1, "TYPE_BYTE" }, { 2, "TYPE_ASCII" }, { 3, "TYPE_SHORT" }, { 4, "TYPE_LONG" },
    { 5, "TYPE_RATIONAL" }, { 6, "TYPE_SBYTE" }, { 7, "TYPE_UNDEFINED" }, { 8, "TYPE_SSHORT" },
    { 9, "TYPE_SLONG" }, { 10, "TYPE_SRATIONAL" }, { 11, "TYPE_FLOAT" }, { 12, "TYPE_DOUBLE" },
    { 0xFFFF, NULL },
};

// The first matching row wins, so a duplicate id further down would have no effect. A null table
// matches nothing and goes straight to the hexadecimal text.
const char* Lookup(CString& out, const TagName* table, WORD tag)
{
    // The end test comes before the comparison, so a tag of 0xFFFF never picks up the null name
    // and is printed as "0xffff".
    for (const TagName* t = table; t && (t->tag & 0xFFFF) != 0xFFFF; t++)
        if ((t->tag & 0xFFFF) == tag) {
            out = t->name;
            return (const char*)out;
        }
    char text[16];
    // Padded to four lower-case digits, so 0x42 gives "0x0042". A WORD needs at most seven bytes
    // here, with the terminator.
    sprintf(text, "0x%.4x", tag);
    out = text;
    return (const char*)out;
}

} // namespace

// The comparison of names is case-sensitive. A null, empty or unknown name, such as the
// hexadecimal one given to an unrecognised directory, leaves the table null and the tag is shown
// as a number.
const char* GetIFDEString(CString& out, const char* ifdName, WORD tag)
{
    const TagName* table = NULL;
    // A length of 0 stands for both a null and an empty name, and the tests of n below then keep
    // strcmp away from a null pointer.
    size_t n = ifdName ? strlen(ifdName) : 0;
    // Only the ending is compared, so "1st IFD" and "4th IFD" share one table. Requiring more than
    // three characters keeps the pointer inside the string and leaves a bare "IFD" unmatched.
    if (n > 3 && strcmp(ifdName + n - 3, "IFD") == 0) table = kIfd0;
    else if (n && strcmp(ifdName, "Exif") == 0) table = kExif;
    else if (n && strcmp(ifdName, "GPS") == 0) table = kGps;
    else if (n && strcmp(ifdName, "InterOpera") == 0) table = kInterop;
    else if (n && strcmp(ifdName, "MakerNote") == 0) table = kMakerNote;
    return Lookup(out, table, tag);
}

// A code outside 1 to 12 is shown as a number, for example 13 as "0x000d".
const char* GetTypeString(CString& out, WORD type)
{
    return Lookup(out, kTypes, type);
}

// The last key of the path names the IFD; chain links are counted.
const char* GetIFDNameString(CString& out, const IIF_EXIF::KEYLIST& path)
{
    // An empty path is the root directory; it must be handled before back() is called, which needs
    // at least one key.
    if (path.empty()) {
        out = "0th IFD";
        return (const char*)out;
    }
    char text[16];
    switch (path.back()) {
    case 0x8769: out = "Exif"; break;
    case 0x8825: out = "GPS"; break;
    case 0x927C: out = "MakerNote"; break;
    case 0xA005: out = "InterOpera"; break;
    // The whole path is counted, not just its tail: two chain links give "2nd IFD". The last key
    // is itself a link, so n is at least 1 and the index n - 1 below cannot wrap.
    case IFDKEY_NEXTIFD: {
        size_t n = 0;
        for (DWORD k : path)
            n += k == IFDKEY_NEXTIFD;
        static const char* const kFirst[] = { "1st IFD", "2nd IFD", "3rd IFD" };
        if (n <= 3)
            out = kFirst[n - 1];
        else {
            sprintf(text, "%uth IFD", (unsigned)n);
            out = text;
        }
        break;
    }
    default:
        // Upper case and unpadded, unlike the tag fallback: key 0x42 gives "0x42".
        sprintf(text, "0x%lX", (unsigned long)path.back());
        out = text;
        break;
    }
    return (const char*)out;
}
