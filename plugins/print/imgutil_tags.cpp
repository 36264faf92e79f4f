// Picture details for the print functions: the tags of a picture through
// the media import plug-ins, the Exif texts shown for it (exposure, focal
// lengths, version) and whether a file is a picture or a camera raw one.
#include "imgutil_parts.h"
#include "dialogform.h"
#include <ctype.h>
#include <plghub1.h>
#include <kemgloss.h>
#include <math.h>
#include <string.h>

using namespace imgparts;

namespace {

typedef CImportManagerScope ImportManager;

// The four characters of the Exif version: held in place, or (as the
// standard import plug-in gives undefined items) behind the pointer; only
// digits count.
CString ExifVersionText(const PLGIIP_EXIFINFO& item)
{
    auto digits = [](const BYTE* b) { return b && isdigit(b[0]) && isdigit(b[1]) && isdigit(b[2]) && isdigit(b[3]); };
    if (item.dwType == 2)
        return CString(item.value.psz ? item.value.psz : "", item.value.psz ? (int)strnlen(item.value.psz, 4) : 0);
    if (digits(item.value.b))
        return CString((const char*)item.value.b, 4);
    if (item.dwCount == 4 && digits((const BYTE*)item.value.p))
        return CString((const char*)item.value.p, 4);
    return CString();
}

CString TagText(const PLGIIP_EXIFINFO& item)
{
    if (!item.value.psz)
        return CString();
    // The text stays the plug-in's; its count bounds it.
    return CString(item.value.psz, (int)strnlen(item.value.psz, item.dwCount ? item.dwCount : 0xFFFF));
}

}  // namespace

CImageTagReader::CImageTagReader() : m_pSupervisor(NULL), m_pManager(NULL), m_hImage(NULL) {}

CImageTagReader::~CImageTagReader()
{
    Close();
}

BOOL CImageTagReader::Open(const char* path)
{
    if (IsOpen() || !path)
        return FALSE;
    m_pSupervisor = CPlgSupervisor::GetInstance();
    if (m_pSupervisor) {
        m_pSupervisor->InitPluginManager();
        m_pManager = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
        if (m_pManager && m_pManager->IsSupported(7, path, NULL, 0) == 1)
            m_hImage = m_pManager->OpenImage(path, NULL, 0);
    }
    if (!m_hImage) {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageTagReader::Close()
{
    BOOL closed = m_hImage && m_pManager && m_pManager->CloseImage(m_hImage);
    m_hImage = NULL;
    m_pManager = NULL;
    if (m_pSupervisor)
        m_pSupervisor->Release();
    m_pSupervisor = NULL;
    return closed;
}

CString CImageTagReader::GetFormatName()
{
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    if (!IsOpen() || !m_pManager->GetImageFormatInfo(m_hImage, &format) || !format.lpszFormatName)
        return CString();
    return format.lpszFormatName;
}

BOOL CImageTagReader::GetExposureInfo(EXPOSUREINFO* info)
{
    if (!IsOpen() || !info)
        return FALSE;
    *info = EXPOSUREINFO();
    info->dwISO = info->dwGainControl = 0;
    info->dAperture = info->dExposureTime = 0;
    PLGIIP_EXIFINFO item;
    if (ReadTag(m_pManager, m_hImage, kTagExifVersion, &item))
        info->strExifVersion = ExifVersionText(item);
    if (ReadTag(m_pManager, m_hImage, kTagMaker, &item))
        info->strMaker = TagText(item);
    if (ReadTag(m_pManager, m_hImage, kTagISO, &item))
        info->dwISO = item.value.dw[0];
    // Gain control is 0 to 4; anything else is not a value held in place.
    if (ReadTag(m_pManager, m_hImage, kTagGainControl, &item) && item.value.dw[0] <= 4 && !item.value.dw[1])
        info->dwGainControl = item.value.dw[0];
    if (ReadTag(m_pManager, m_hImage, kTagFNumber, &item) && item.value.dw[1])
        info->dAperture = (double)item.value.dw[0] / item.value.dw[1];
    if (ReadTag(m_pManager, m_hImage, kTagExposure, &item) && item.value.dw[0] && item.value.dw[1])
        info->dExposureTime = (double)item.value.dw[0] / item.value.dw[1];
    return TRUE;
}

BOOL CImageTagReader::GetOrientationDegrees(int* degrees)
{
    PLGIIP_EXIFINFO item;
    if (!IsOpen() || !degrees || !ReadTag(m_pManager, m_hImage, kTagOrientation, &item))
        return FALSE;
    DWORD o = item.value.dw[0];
    *degrees = o == 3 ? 180 : o == 6 ? 90 : o == 8 ? 270 : 0;
    return TRUE;
}

CString FormatExposureTime(DWORD numerator, DWORD denominator)
{
    if (!numerator || !denominator)
        return CString();
    // A second or more as "1.5"; below, "1/N", the N of 1 / N seconds,
    // however large the rational's terms (a compact camera's 560852 /
    // 100000000 is 1/178). An inexact fraction above a quarter second
    // (2/3) keeps its decimal: "1/1" would say twice as long.
    CString text;
    double seconds = (double)numerator / denominator;
    if (numerator >= denominator || (denominator % numerator != 0 && seconds > 0.25))
        text.Format("%.1f ", seconds);
    else
        text.Format("1/%lu ", (unsigned long)(denominator % numerator == 0
                                                  ? denominator / numerator
                                                  : ((unsigned long long)denominator + numerator / 2) / numerator));
    return text + GlossaryText(20577);
}

CString Format35mmFocalLength(DWORD focalNumerator, DWORD focalDenominator, DWORD diagonalNumerator,
                              DWORD diagonalDenominator)
{
    if (!focalNumerator || !focalDenominator || !diagonalNumerator || !diagonalDenominator)
        return CString();
    // 43.2 mm is the diagonal of a 35 mm frame.
    double mm = (double)focalNumerator * diagonalDenominator * 43.2 / ((double)focalDenominator * diagonalNumerator);
    CString number;
    number.Format("%ld ", (long)(mm + 0.5));
    return number + GlossaryText(20573);
}

CString FormatFocalLength(DWORD numerator, DWORD denominator)
{
    if (!numerator || !denominator)
        return CString();
    CString number;
    number.Format("%.1f ", (double)numerator / denominator);
    return number + GlossaryText(20573);
}

BOOL FillImageDetails(CMediaImportPlgMgr* manager, void* image, IMAGEDETAILS* details)
{
    if (!manager || !image || !details)
        return FALSE;
    *details = IMAGEDETAILS();
    details->nOrientation = 0;
    PLGIIP_EXIFINFO item;
    if (ReadTag(manager, image, kTagOrientation, &item))
        details->nOrientation = (int)item.value.dw[0];
    if (ReadTag(manager, image, kTagDateOriginal, &item))
        details->strDate = TagText(item);
    if (ReadTag(manager, image, kTagExposure, &item))
        details->strExposure = FormatExposureTime(item.value.dw[0], item.value.dw[1]);
    if (ReadTag(manager, image, kTagFNumber, &item) && item.value.dw[1]) {
        CString number;
        number.Format("%.1f", (double)item.value.dw[0] / item.value.dw[1]);
        details->strAperture = GlossaryText(20223) + number;
    }
    if (ReadTag(manager, image, kTagISO, &item)) {
        CString number;
        number.Format(" %ld", (long)item.value.dw[0]);
        details->strISO = GlossaryText(20282) + number;
    }
    // The 35 mm equivalent where the sensor's size is known; elsewhere the
    // lens's own focal length, so the detail is never left blank.
    PLGIIP_EXIFINFO sensor;
    if (ReadTag(manager, image, kTagFocalLength, &item)) {
        if (ReadTag(manager, image, kItemSensorDiagonal, &sensor))
            details->strFocal35 =
                Format35mmFocalLength(item.value.dw[0], item.value.dw[1], sensor.value.dw[0], sensor.value.dw[1]);
        if (details->strFocal35.IsEmpty())
            details->strFocal35 = FormatFocalLength(item.value.dw[0], item.value.dw[1]);
    }
    if (ReadTag(manager, image, kTagMaker, &item))
        details->strMaker = TagText(item);
    if (ReadTag(manager, image, kTagModel, &item))
        details->strModel = TagText(item);
    if (ReadTag(manager, image, kTagComment, &item)) {
        details->strComment = TagText(item);
        details->strComment.TrimRight(' ');
    }
    return TRUE;
}

BOOL ReadImageDetails(const char* path, IMAGEDETAILS* details)
{
    CImageTagReader reader;
    if (!details || !reader.Open(path))
        return FALSE;
    return FillImageDetails(reader.GetManager(), reader.GetHandle(), details);
}

BOOL IsSupportedPicture(const char* path)
{
    ImportManager manager;
    if (!manager.Get())
        return TRUE;
    return manager->IsSupported(7, path, NULL, 0) == 1;
}

BOOL IsCameraRawFile(CMediaImportPlgMgr* manager, void* image)
{
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    return manager && image && manager->GetImageFormatInfo(image, &format) && format.lpszFormatName &&
           _stricmp(format.lpszFormatName, "KRF") == 0;
}

BOOL IsCameraRawFile(const char* path)
{
    CImageTagReader reader;
    return reader.Open(path) && IsCameraRawFile(reader.GetManager(), reader.GetHandle());
}
