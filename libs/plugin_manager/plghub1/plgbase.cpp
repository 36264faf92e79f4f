// Default operations of the media plug-in bases: every one answers false,
// null or 0, except the priority; the three media bases forward the generic
// open, close and information operations to their own.
#include <plgbase.h>

// Each entry names a class and its direct base, which runtime type checks follow upwards, so a
// changed base class has to be changed here too. Creation by runtime class makes a plain object of
// the class, so none of these can be abstract and each operation needs a body.
IMPLEMENT_DYNCREATE(CPBase, CObject)
IMPLEMENT_DYNCREATE(CPImpBase, CPBase)
IMPLEMENT_DYNCREATE(CPImgImpBase, CPImpBase)
IMPLEMENT_DYNCREATE(CPMovImpBase, CPImpBase)
IMPLEMENT_DYNCREATE(CPSndImpBase, CPImpBase)
IMPLEMENT_DYNCREATE(CPImgExpBase, CPBase)

bool CPImpBase::Init(const PLG_CLIENTINFO*) { return false; }
bool CPImpBase::Exit() { return false; }
bool CPImpBase::GetPluginInfo(PLG_PLGINFO*) { return false; }
bool CPImpBase::ShowPluginDialog(HWND) { return false; }
// An importer that keeps this default claims no file, whatever path or data it is shown.
bool CPImpBase::IsSupported(const char*, const BYTE*, DWORD) { return false; }
// The count and the list are left untouched, so a caller must look at the result before it reads
// them.
bool CPImpBase::GetSupportFormatInfo(int&, void**) { return false; }
void* CPImpBase::OpenFile(const char*, const BYTE*, DWORD) { return nullptr; }
bool CPImpBase::CloseFile(const void*) { return false; }
bool CPImpBase::GetFileInfo(const void*, void*) { return false; }
// An importer without a priority of its own still takes part in an ordering, at the default place.
int CPImpBase::GetPluginPriority() { return PLG_PRIORITY_DEFAULT; }

// The handle is the one OpenImage answers, and CloseFile leads to CloseImage, so the generic and
// the image calls can be mixed on one handle.
void* CPImgImpBase::OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenImage(lpszPath, pData, dwSize);
}
// The generic operation takes a const handle and the image operation does not; the cast only
// bridges that difference, and nothing is written through the pointer here.
bool CPImgImpBase::CloseFile(const void* hFile) { return CloseImage(const_cast<void*>(hFile)); }
// pInfo must point to a PLGIIP_IMAGEINFO. It arrives untyped and the cast checks nothing, so the
// structure of another media kind would be misread without any error.
bool CPImgImpBase::GetFileInfo(const void* hFile, void* pInfo)
{
    return GetImageInfo(const_cast<void*>(hFile), static_cast<PLGIIP_IMAGEINFO*>(pInfo));
}
void* CPImgImpBase::OpenImage(const char*, const BYTE*, DWORD) { return nullptr; }
bool CPImgImpBase::CloseImage(void*) { return false; }
bool CPImgImpBase::GetImageInfo(void*, PLGIIP_IMAGEINFO*) { return false; }
bool CPImgImpBase::GetExifInfo(void*, PLG_EXIFTAGID, PLGIIP_EXIFINFO*) { return false; }
// Header, bits and size are left as the caller set them; only the result tells that there is no
// thumbnail.
bool CPImgImpBase::GetThumbnail(void*, int, int, int, BITMAPINFO*, void**, DWORD&) { return false; }
HGLOBAL CPImgImpBase::GetThumbnailFast(void*, int, int) { return nullptr; }
bool CPImgImpBase::DodOruru(void*, PLGPROGRESSPROC, LONG_PTR, BITMAPINFO*, void**) { return false; }
HBITMAP CPImgImpBase::GetImage2(void*, const PLGIIP_GETIMAGE2PARAM*) { return nullptr; }

// The same bridge as for images: a handle from here is a movie handle and fits the movie
// operations below.
void* CPMovImpBase::OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenMovie(lpszPath, pData, dwSize);
}
bool CPMovImpBase::CloseFile(const void* hFile) { return CloseMovie(const_cast<void*>(hFile)); }
// Here pInfo has to be a PLGMIP_MOVIEINFO, again unchecked.
bool CPMovImpBase::GetFileInfo(const void* hFile, void* pInfo)
{
    return GetMovieInfo(const_cast<void*>(hFile), static_cast<PLGMIP_MOVIEINFO*>(pInfo));
}
void* CPMovImpBase::OpenMovie(const char*, const BYTE*, DWORD) { return nullptr; }
bool CPMovImpBase::CloseMovie(void*) { return false; }
bool CPMovImpBase::GetMovieInfo(void*, PLGMIP_MOVIEINFO*) { return false; }
bool CPMovImpBase::GetThumbnail(void*, int, int, BITMAPINFO*, void**) { return false; }
HGLOBAL CPMovImpBase::GetThumbnailFast(void*, int, int) { return nullptr; }
// Answers a window, so failure is null, while the second form below answers false. Callers have to
// test each in its own way.
HWND CPMovImpBase::CreateMovieCtrl(void*, const RECT*, HWND, UINT, PLGPLAYPROC, LONG_PTR) { return nullptr; }
bool CPMovImpBase::CreateMovieCtrl2(void*, const RECT*, HWND, PLGPLAYPROC, LONG_PTR) { return false; }
bool CPMovImpBase::DestroyMovieCtrl(void*) { return false; }
bool CPMovImpBase::MoveMovieCtrl(void*, int, int) { return false; }
bool CPMovImpBase::SizeMovieCtrl(void*, int, int) { return false; }
bool CPMovImpBase::PaintMovieCtrl(void*) { return false; }
bool CPMovImpBase::SetViewMode(void*, DWORD) { return false; }
bool CPMovImpBase::Play(void*) { return false; }
bool CPMovImpBase::Stop(void*) { return false; }
// The position is not set on failure, so a caller that skips the result would read its own old
// value.
bool CPMovImpBase::GetPlayPosition(void*, DWORD, DWORD*) { return false; }
bool CPMovImpBase::SetPlayPosition(void*, DWORD, DWORD) { return false; }
bool CPMovImpBase::GetVolume(void*, int*) { return false; }
bool CPMovImpBase::SetVolume(void*, int) { return false; }
bool CPMovImpBase::GetSpeedRate(void*, float*) { return false; }
bool CPMovImpBase::SetSpeedRate(void*, float) { return false; }
bool CPMovImpBase::GetSnapshotImage(void*, DWORD, DWORD, BITMAPINFO*, void**) { return false; }
void* CPMovImpBase::GetMovieObjectHandle(void*) { return nullptr; }

void* CPSndImpBase::OpenFile(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    return OpenSound(lpszPath, pData, dwSize);
}
bool CPSndImpBase::CloseFile(const void* hFile) { return CloseSound(const_cast<void*>(hFile)); }
// For sounds pInfo has to be a PLGSIP_SOUNDINFO.
bool CPSndImpBase::GetFileInfo(const void* hFile, void* pInfo)
{
    return GetSoundInfo(const_cast<void*>(hFile), static_cast<PLGSIP_SOUNDINFO*>(pInfo));
}
void* CPSndImpBase::OpenSound(const char*, const BYTE*, DWORD) { return nullptr; }
bool CPSndImpBase::CloseSound(void*) { return false; }
bool CPSndImpBase::GetSoundInfo(void*, PLGSIP_SOUNDINFO*) { return false; }
// A sound takes its callback with each Play, whereas a movie takes it when its control is created.
bool CPSndImpBase::Play(void*, PLGPLAYPROC, LONG_PTR) { return false; }
bool CPSndImpBase::Stop(void*) { return false; }
bool CPSndImpBase::GetPlayPosition(void*, DWORD*) { return false; }
bool CPSndImpBase::SetPlayPosition(void*, DWORD) { return false; }
bool CPSndImpBase::GetVolume(void*, int*) { return false; }
bool CPSndImpBase::SetVolume(void*, int) { return false; }
bool CPSndImpBase::GetSpeedRate(void*, float*) { return false; }
bool CPSndImpBase::SetSpeedRate(void*, float) { return false; }
bool CPSndImpBase::GetStatus(void*, PLGSIP_SOUNDSTATUS*) { return false; }

// The export base derives from CPBase directly and not from CPImpBase, so it needs its own
// versions of these common operations. It has no generic open and close to forward.
bool CPImgExpBase::Init(const PLG_CLIENTINFO*) { return false; }
bool CPImgExpBase::Exit() { return false; }
bool CPImgExpBase::GetPluginInfo(PLG_PLGINFO*) { return false; }
bool CPImgExpBase::ShowPluginDialog(HWND) { return false; }
bool CPImgExpBase::GetSupportFormatInfo(int&, PLGIXP_FORMATINFO**) { return false; }
bool CPImgExpBase::ShowSaveOptionDlg(HWND, DWORD) { return false; }
// Null means that no buffer was made, so there is nothing to pass to ReleaseExifInfoBuffer.
void* CPImgExpBase::LoadExifInfoBuffer(const char*, const BYTE*, DWORD) { return nullptr; }
bool CPImgExpBase::SetExifInfoBuffer(void*, PLG_EXIFTAGID, PLGIXP_EXIFINFO*) { return false; }
bool CPImgExpBase::ReleaseExifInfoBuffer(void*) { return false; }
bool CPImgExpBase::SaveImage(DWORD, const char*, const BITMAPINFO*, void* const*, DWORD, int,
                             void*, DWORD, PLGPROGRESSPROC, LONG_PTR) { return false; }
void* CPImgExpBase::LoadExifInfoBuffer2(const char*, UINT) { return nullptr; }
