// Attachment preparation: see attach.h.
#include <windows.h>
#include <math.h>
#include <plghub1.h>
#include <plghub2.h>
#include <plgflt.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <fnpexport.h>
#include <fnputil.h>
#include "attach.h"
#include "mailtext.h"

namespace {

// Read from the source in PlanJob and written back as 1 in ConvertJob, so both passes must use the
// same tag.
const PLG_EXIFTAGID kTagOrientation = 274;
const UINT kExifJpegDescription = 30216;   // the export format that keeps Exif

// The fallback is more than display text: ConvertJob looks up the export format by the returned
// string, so it has to match an exporter's description.
CString Gloss(UINT id, const char* fallback)
{
    CString text = MailGloss(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

// A free name in the folder: "name.ext", else "name_2.ext", ...
CString FreePath(const CString& folder, const CString& name, const CString& ext)
{
    // Only the disk is asked whether a name is taken. With a.txt and a_2.txt present the loop
    // stops at a_3.txt. Nothing is reserved here, so the caller must create the file before asking
    // for the next name.
    CString base = folder;
    AddTrailingBackslash(base);
    CString path = base + name + ext;
    for (int n = 2; GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; ++n)
        path.Format("%s%s_%d%s", (LPCSTR)base, (LPCSTR)name, n, (LPCSTR)ext);
    return path;
}

// Cuts at the last dot only: "a.b.png" gives "a.b", and a name without a dot comes back whole.
CString NamePart(const char* path)
{
    CString name = GetFileNamePart(path);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

// Ownership of the bitmap moves with success: the input is deleted and the caller holds the
// result. On NULL the input is untouched and still the caller's to delete. A filter may hand back
// the same handle, which must then not be deleted.
HBITMAP ApplyKind(CImageFilterPlgMgr* filters, UINT kind, HBITMAP input, void* param)
{
    PLGFLT_FILTERINFO info = {};
    HPLGFILTER filter = filters->EnumFilter(&info, kind, 1);
    if (!filter) return NULL;
    HBITMAP out = filters->ApplyFilter(filter, input, param, NULL, 0);
    if (out && out != input) DeleteObject(input);
    return out;
}

} // namespace

int JpegQualityOf(int index)
{
    // An index outside 0 to 2 falls back to entry 1, so 7 gives 91.
    static const int quality[] = { 97, 91, 88 };
    return quality[index >= 0 && index <= 2 ? index : 1];
}

BOOL IsJpegName(const char* path)
{
    size_t len = strlen(path);
    // Four characters are needed before the pointer may step back four from the end.
    if (len <= 3) return FALSE;
    const char* tail = path + len - 4;
    return _stricmp(tail, ".JPG") == 0 || _stricmp(tail, "JPEG") == 0;
}

void FitSize(const RECT& source, const RECT& target, RECT* result, BOOL allowEnlarge)
{
    double w = source.right - source.left, h = source.bottom - source.top;
    double W = target.right - target.left, H = target.bottom - target.top;
    // An empty source would divide by zero below; it gets the whole target instead.
    if (w <= 0 || h <= 0) { *result = target; return; }
    // The smaller ratio wins, so both sides fit. A 4000 x 2000 source in an 800 x 800 target has
    // ratios 0.2 and 0.4; f = 0.2 gives 800 x 400, with margins of 0 and 200 and a result of (0,
    // 200, 800, 600).
    double f = W / w < H / h ? W / w : H / h;
    if (!allowEnlarge && f > 1) f = 1;
    int mx = (int)((W - f * w) / 2), my = (int)((H - f * h) / 2);
    *result = { target.left + mx, target.top + my, target.right - mx, target.bottom - my };
}

BOOL FindExportFormat(const PLGIP_FORMATINFO* record, int* index, CMediaExportPlgMgr* exporter)
{
    // A null record counts as not found. On failure *index keeps its old value, and callers that
    // only want a yes or no pass NULL.
    int i = record ? FnpExportFormatByDescription(exporter, record->lpszDescription) : -1;
    if (i < 0) return FALSE;
    if (index) *index = i;
    return TRUE;
}

BOOL HasExportFormatFor(const char* path, CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter)
{
    void* image = importer ? importer->OpenImage(path, NULL, 0) : NULL;
    if (!image) return FALSE;
    PLGIP_FORMATINFO record = {};
    record.dwSize = sizeof record;
    // The result is held in a variable so that the image is closed whether or not a format was
    // found.
    BOOL ok = importer->GetImageFormatInfo(image, &record) && FindExportFormat(&record, NULL, exporter);
    importer->CloseImage(image);
    return ok;
}

namespace {

// First pass: what each attachment needs.
BOOL PlanJob(const char* path, const CString& folder, const AttachOptions& options, CMediaImportPlgMgr* importer,
             CMediaExportPlgMgr* exporter, CAttachmentJob& job)
{
    CString ext = GetExtension(path);
    // The plan starts as a plain copy under the source's own name. The early returns below leave
    // it that way, so a file that is no usable picture is still sent. The function returns TRUE on
    // every path.
    job.m_strDest = FreePath(folder, NamePart(path), ext.IsEmpty() ? CString() : "." + ext);
    if (importer->IsSupported(PLGMEDIA_IMAGE, path, NULL, 0) != PLGMEDIA_IMAGE ||
        !HasExportFormatFor(path, importer, exporter))
        return TRUE;
    void* image = importer->OpenImage(path, NULL, 0);
    if (!image) return TRUE;
    PLGIP_FORMATINFO record = {};
    record.dwSize = sizeof record;
    PLGIIP_IMAGEINFO info = {};
    importer->GetImageFormatInfo(image, &record);
    // Copied into a CString because the record's text is still needed in upper case for the
    // search, and the record itself stays unchanged.
    CString description = record.lpszDescription ? record.lpszDescription : "";
    description.MakeUpper();
    if (description.Find("EXIF") >= 0) {
        PLGIIP_EXIFINFO item = {};
        // A missing tag or a value outside 1 to 8 leaves m_nOrientation at -1, which ConvertJob
        // treats as no turn.
        if (importer->GetExifInfo(image, kTagOrientation, &item) && item.value.w[0] >= 1 && item.value.w[0] <= 8)
            job.m_nOrientation = item.value.w[0];
    }
    BOOL haveSize = importer->GetImageInfo(image, &info);
    importer->CloseImage(image);
    if (!IsJpegName(path) && options.convertToJpeg) {
        job.m_bConvert = TRUE;
        // The extension changes, so the free name is searched again: scan.png becomes scan.jpg, or
        // scan_2.jpg when that is taken.
        job.m_strDest = FreePath(folder, NamePart(path), ".jpg");
    }
    if (options.resizeWidth && options.resizeHeight && haveSize) {
        int w = (int)info.dwWidth, h = (int)info.dwHeight;
        // The box applies to the upright picture, while the file reports its stored size. A stored
        // 4000 x 3000 with orientation 6 counts as 3000 x 4000, and an 800 x 800 box then gives
        // 600 x 800.
        if (job.m_nOrientation == 6 || job.m_nOrientation == 8) { int t = w; w = h; h = t; }
        RECT source = { 0, 0, w, h }, box = { 0, 0, options.resizeWidth, options.resizeHeight }, fit;
        FitSize(source, box, &fit, FALSE);
        int nw = fit.right - fit.left, nh = fit.bottom - fit.top;
        if (nw != w || nh != h) {
            job.m_bConvert = TRUE;
            job.m_nWidth = nw;
            job.m_nHeight = nh;
        }
    }
    return TRUE;
}

// Second pass for a picture: decode as stored, turn, resize, save with the
// source's Exif and orientation 1.
BOOL ConvertJob(const char* path, const CAttachmentJob& job, const AttachOptions& options,
                CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter)
{
    HBITMAP picture = KemGetImage(CString(path), TRUE, FALSE, NULL, FALSE);
    if (!picture) return FALSE;
    PLGIP_FORMATINFO record = {};
    record.dwSize = sizeof record;
    CString ownDescription;
    // Opened again only for the description, which picks the export format when the picture keeps
    // its own type.
    if (void* image = importer->OpenImage(path, NULL, 0)) {
        if (importer->GetImageFormatInfo(image, &record) && record.lpszDescription)
            ownDescription = record.lpszDescription;
        importer->CloseImage(image);
    }
    CImageFilterPlgMgr* filters = new CImageFilterPlgMgr;
    BOOL ok = filters->InitManager();
    // Orientations other than 3, 6 and 8 give 0 and skip the rotate filter.
    int degrees = job.m_nOrientation == 3 ? 180 : job.m_nOrientation == 6 ? 90 : job.m_nOrientation == 8 ? 270 : 0;
    if (ok && degrees) {
        _tagFltRotateParam param = { 0, (DWORD)degrees };
        HBITMAP turned = ApplyKind(filters, PLGFLT_KIND_ROTATE, picture, &param);
        ok = turned != NULL;
        // ApplyKind has already deleted the old bitmap, so picture must follow the new handle.
        // After a failure it still names the old one, and the single DeleteObject at the end is
        // right in both cases.
        if (turned) picture = turned;
    }
    // Must come after the turn, because PlanJob worked out width and height for the upright
    // picture.
    if (ok && job.m_nWidth && job.m_nHeight) {
        _tagFltResizeParam param = { 0, job.m_nWidth, job.m_nHeight, 0, 0 };
        HBITMAP resized = ApplyKind(filters, PLGFLT_KIND_RESIZE, picture, &param);
        ok = resized != NULL;
        if (resized) picture = resized;
    }
    delete filters;
    DIBSECTION dib = {};
    // GetObject fills a whole DIBSECTION only for a DIB section; other bitmaps return a smaller
    // size and offer no pixel pointer to save from.
    if (ok) ok = GetObjectA(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits;
    int format = -1;
    if (ok) {
        CString wanted = options.convertToJpeg ? Gloss(kExifJpegDescription, "Exif-JPEG") : ownDescription;
        format = FnpExportFormatByDescription(exporter, wanted);
        ok = format >= 0;
    }
    if (ok) ok = CreateFolderTree(GetFolderPart(job.m_strDest));
    if (ok) {
        BITMAPINFO header = {};
        header.bmiHeader = dib.dsBmih;
        // These pixels belong to picture, which therefore has to live until SaveImage has
        // returned.
        void* bits = dib.dsBm.bmBits;
        int quality = JpegQualityOf(options.qualityIndex);
        // When no Exif buffer comes back, the picture is saved without one and the orientation
        // step is skipped.
        void* exif = exporter->LoadExifInfoBuffer2(format, path, 2);
        ok = exporter->SaveImage(format, job.m_strDest, &header, &bits, 598, quality, exif, 0, NULL, 0);
        if (exif) {
            exporter->ReleaseExifInfoBuffer(format, exif);
            if (ok) {
                // The new file is upright: its orientation must say so.
                void* written = exporter->LoadExifInfoBuffer(format, job.m_strDest, NULL, 0);
                PLGIXP_EXIFINFO item = {};
                item.dwTag = kTagOrientation;
                // Type 3 is Exif's 16-bit SHORT, which is why the value goes into w[0] with a
                // count of 1.
                item.dwType = 3;
                item.dwCount = 1;
                item.value.w[0] = 1;
                ok = written && exporter->SetExifInfoBuffer(format, written, kTagOrientation, &item);
                if (written) exporter->ReleaseExifInfoBuffer(format, written);
            }
        }
        // Also covers a failed orientation write: a file that was saved but still carries the old
        // tag is removed.
        if (!ok) DeleteFileA(job.m_strDest);
    }
    DeleteObject(picture);
    return ok;
}

} // namespace

namespace {

// A picture by its name, for a file the import plug-ins do not read.
BOOL HasPictureName(const char* path)
{
    static const char* const pictures[] = { "bmp", "gif", "png", "tif", "tiff", "jpe", "jpeg", "jpg", "pcx", "tga" };
    CString ext = GetExtension(path);
    for (const char* e : pictures)
        if (ext.CompareNoCase(e) == 0) return TRUE;
    return FALSE;
}

} // namespace

// Works in two passes over the same list: the first plans each file and reserves its name, the
// second writes. Results are cleared at the start and again on failure, so the caller never sees a
// partial list.
BOOL PrepareAttachmentFiles(const CStringArray& paths, const char* presentFolder, const AttachOptions& options,
                            AttachProgressProc progress, void* user, CStringArray& prepared, UINT& error,
                            CStringArray* unconverted)
{
    error = 0;
    prepared.RemoveAll();
    if (unconverted) unconverted->RemoveAll();
    int n = (int)paths.GetSize();
    // Nothing to do counts as success, before the folder is made or progress is called.
    if (n == 0) return TRUE;
    CString folder(presentFolder);
    if (folder.IsEmpty() || !CreateFolderTree(folder)) { error = 10115; return FALSE; }
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor) { error = 10115; return FALSE; }
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    CMediaExportPlgMgr* exporter = supervisor->GetMediaExportPlgMgrPtr(INFINITE);
    CArray<CAttachmentJob, const CAttachmentJob&> jobs;
    BOOL ok = importer && exporter;
    // With ok false both loops are skipped, and control still reaches the Release at the end.
    if (!ok) error = 10115;
    for (int k = 0; ok && k < n; ++k) {
        // Planning fills the first half of the scale, writing the second: four files report 0, 12,
        // 25, 37, then 50, 62, 75, 87. Cancelling leaves error at 0, which tells it apart from a
        // failure.
        if (progress && !progress(50 * k / n, user)) { ok = FALSE; break; }
        CAttachmentJob job;
        PlanJob(paths[k], folder, options, importer, exporter, job);
        // Names planned but not yet written must not be handed out twice.
        HANDLE claim = CreateFileA(job.m_strDest, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        // Only the handle is closed; the empty file stays as the reservation. Two sources named
        // a.txt from different folders thus get a.txt and a_2.txt.
        if (claim != INVALID_HANDLE_VALUE) CloseHandle(claim);
        jobs.Add(job);
    }
    for (int k = 0; ok && k < n; ++k) {
        if (progress && !progress(50 * k / n + 50, user)) { ok = FALSE; break; }
        // The first pass adds one job per path in order, so index k means the same file in both
        // arrays.
        const CAttachmentJob& job = jobs[k];
        BOOL done;
        if (job.m_bConvert) {
            done = ConvertJob(paths[k], job, options, importer, exporter);
        } else {
            // FALSE lets the copy overwrite, which it must, since the empty reservation already
            // stands at the destination.
            done = CopyFileA(paths[k], job.m_strDest, FALSE);
            // A read-only original gives a read-only copy, which the next
            // send could not clear away.
            if (done) SetFileAttributesA(job.m_strDest, FILE_ATTRIBUTE_NORMAL);
        }
        if (!done) { error = 10115; ok = FALSE; break; }
        // Asked for JPEG, sent as it was: the user is told which files.
        if (unconverted && options.convertToJpeg && !job.m_bConvert && !IsJpegName(paths[k]) &&
            (HasPictureName(paths[k]) || importer->IsSupported(PLGMEDIA_IMAGE, paths[k], NULL, 0) == PLGMEDIA_IMAGE))
            unconverted->Add(GetFileNamePart(paths[k]));
        prepared.Add(job.m_strDest);
    }
    // Sent only on success; the return value is ignored, so the job can no longer be cancelled
    // here.
    if (ok && progress) progress(100, user);
    if (!ok) {
        // Nothing half-prepared is left to be sent.
        for (int k = 0; k < jobs.GetSize(); ++k) DeleteFileA(jobs[k].m_strDest);
        prepared.RemoveAll();
        if (unconverted) unconverted->RemoveAll();
    }
    // Balances GetInstance. The loops leave by break rather than return so that this line and the
    // cleanup above are always reached.
    supervisor->Release();
    return ok;
}
