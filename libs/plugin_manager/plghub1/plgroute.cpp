// The operations of CMediaImportPlgMgr that only pass a call on a handle
// to the plug-in that opened it, under the plug-in call lock.
#include "plgimplist.h"

// The handle does two jobs: it picks the plug-in out of m_pImage and is then passed on to it
// unchanged. The lambda captures the arguments by reference, so it has to run before this method
// returns.
bool CMediaImportPlgMgr::GetImageInfo(void* hImage, PLGIIP_IMAGEINFO* pInfo)
{
    return PlgRouted<CPImgImpBase>(m_pImage, hImage, false,
        [&](CPImgImpBase* p) { return p->GetImageInfo(hImage, pInfo); });
}

// The tag is not checked here. Whether the picture has it is the plug-in's answer.
bool CMediaImportPlgMgr::GetExifInfo(void* hImage, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif)
{
    return PlgRouted<CPImgImpBase>(m_pImage, hImage, false,
        [&](CPImgImpBase* p) { return p->GetExifInfo(hImage, tag, pExif); });
}

// The cast gives the third argument the handle type, since a bare nullptr would have the type
// std::nullptr_t. The memory handle comes back as the plug-in returned it; nothing here copies or
// frees it.
HGLOBAL CMediaImportPlgMgr::GetImageThumbnailFast(void* hImage, int cx, int cy)
{
    return PlgRouted<CPImgImpBase>(m_pImage, hImage, (HGLOBAL) nullptr,
        [&](CPImgImpBase* p) { return p->GetThumbnailFast(hImage, cx, cy); });
}

// A progress callback made during this call runs while the call lock is held. A nested hold on the
// same thread just raises the depth, but a callback that waits for another thread needing the lock
// would hang.
bool CMediaImportPlgMgr::DodOruru(void* hImage, PLGPROGRESSPROC pfnProgress, LONG_PTR lUser, BITMAPINFO* pHeader, void** ppBits)
{
    return PlgRouted<CPImgImpBase>(m_pImage, hImage, false,
        [&](CPImgImpBase* p) { return p->DodOruru(hImage, pfnProgress, lUser, pHeader, ppBits); });
}

// The parameter block goes to the plug-in by pointer, so it has to stay valid until the call
// returns.
HBITMAP CMediaImportPlgMgr::GetImage2(void* hImage, const PLGIIP_GETIMAGE2PARAM* pParam)
{
    return PlgRouted<CPImgImpBase>(m_pImage, hImage, (HBITMAP) nullptr,
        [&](CPImgImpBase* p) { return p->GetImage2(hImage, pParam); });
}

// From here on the handle is looked up in m_pMovie, so it has to be one that a movie plug-in
// opened.
bool CMediaImportPlgMgr::GetMovieInfo(void* hMovie, PLGMIP_MOVIEINFO* pInfo)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetMovieInfo(hMovie, pInfo); });
}

// Serves movies in spite of its general name. Header and bits pointer are filled by the plug-in.
bool CMediaImportPlgMgr::GetThumbnail(void* hMovie, int cx, int cy, BITMAPINFO* pHeader, void** ppBits)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetThumbnail(hMovie, cx, cy, pHeader, ppBits); });
}

// Picture and movie plug-ins both call this operation GetThumbnailFast. The manager has one class
// for both kinds and needs the longer names to tell them apart.
HGLOBAL CMediaImportPlgMgr::GetMovieThumbnailFast(void* hMovie, int cx, int cy)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, (HGLOBAL) nullptr,
        [&](CPMovImpBase* p) { return p->GetThumbnailFast(hMovie, cx, cy); });
}

// The callback and its user value are given here, not to PlayMovie, so a caller that wants play
// notices has to pass them when the control is made.
HWND CMediaImportPlgMgr::CreateMovieCtrl(void* hMovie, const RECT* pRect, HWND hParent, UINT nID, PLGPLAYPROC pfnPlay, LONG_PTR lUser)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, (HWND) nullptr,
        [&](CPMovImpBase* p) { return p->CreateMovieCtrl(hMovie, pRect, hParent, nID, pfnPlay, lUser); });
}

// Takes the movie handle and not the window, so the plug-in itself has to know which window
// belongs to the movie.
bool CMediaImportPlgMgr::DestroyMovieCtrl(void* hMovie)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->DestroyMovieCtrl(hMovie); });
}

// Changes the position alone. Moving and sizing are two separate routed calls, so another thread's
// call can come between them unless the caller holds the lock across both.
bool CMediaImportPlgMgr::MoveMovieCtrl(void* hMovie, int x, int y)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->MoveMovieCtrl(hMovie, x, y); });
}

bool CMediaImportPlgMgr::SizeMovieCtrl(void* hMovie, int cx, int cy)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->SizeMovieCtrl(hMovie, cx, cy); });
}

bool CMediaImportPlgMgr::PaintMovieCtrl(void* hMovie)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->PaintMovieCtrl(hMovie); });
}

// The mode value is passed on without a range check.
bool CMediaImportPlgMgr::SetMovieViewMode(void* hMovie, DWORD dwMode)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->SetViewMode(hMovie, dwMode); });
}

// The lock covers the plug-in's Play call itself, not the playback that goes on after it returns.
bool CMediaImportPlgMgr::PlayMovie(void* hMovie)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->Play(hMovie); });
}

bool CMediaImportPlgMgr::StopMovie(void* hMovie)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->Stop(hMovie); });
}

// The unit is not converted here. To restore a position later, hand the same unit to
// SetMoviePlayPosition.
bool CMediaImportPlgMgr::GetMoviePlayPosition(void* hMovie, DWORD dwUnit, DWORD* pdwPosition)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetPlayPosition(hMovie, dwUnit, pdwPosition); });
}

bool CMediaImportPlgMgr::SetMoviePlayPosition(void* hMovie, DWORD dwUnit, DWORD dwValue)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->SetPlayPosition(hMovie, dwUnit, dwValue); });
}

bool CMediaImportPlgMgr::GetMovieVolume(void* hMovie, int* pnVolume)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetVolume(hMovie, pnVolume); });
}

// The volume is neither clamped nor scaled on the way, so its range is whatever the plug-in
// accepts.
bool CMediaImportPlgMgr::SetMovieVolume(void* hMovie, int nVolume)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->SetVolume(hMovie, nVolume); });
}

bool CMediaImportPlgMgr::GetMovieSpeedRate(void* hMovie, float* pfRate)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetSpeedRate(hMovie, pfRate); });
}

bool CMediaImportPlgMgr::SetMovieSpeedRate(void* hMovie, float fRate)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->SetSpeedRate(hMovie, fRate); });
}

// Position and unit belong together as in SetMoviePlayPosition, but here they are arguments of the
// snapshot call itself.
bool CMediaImportPlgMgr::GetMovieSnapshotImage(void* hMovie, DWORD dwUnit, DWORD dwPosition, BITMAPINFO* pHeader, void** ppBits)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, false,
        [&](CPMovImpBase* p) { return p->GetSnapshotImage(hMovie, dwUnit, dwPosition, pHeader, ppBits); });
}

// The pointer's meaning is the plug-in's own; the manager does not look into it.
void* CMediaImportPlgMgr::GetMovieObjectHandle(void* hMovie)
{
    return PlgRouted<CPMovImpBase>(m_pMovie, hMovie, (void*) nullptr,
        [&](CPMovImpBase* p) { return p->GetMovieObjectHandle(hMovie); });
}

// From here on the handle is looked up in m_pSound and the calls go to sound plug-ins.
bool CMediaImportPlgMgr::GetSoundInfo(void* hSound, PLGSIP_SOUNDINFO* pInfo)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->GetSoundInfo(hSound, pInfo); });
}

// Sounds have no control window, so the callback comes with the play call. The Windows header
// mmsystem.h defines PlaySound as a macro, so the declaration, this definition and the callers
// must agree on whether it is included.
bool CMediaImportPlgMgr::PlaySound(void* hSound, PLGPLAYPROC pfnPlay, LONG_PTR lUser)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->Play(hSound, pfnPlay, lUser); });
}

bool CMediaImportPlgMgr::StopSound(void* hSound)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->Stop(hSound); });
}

// Unlike the movie version there is no unit argument, so the plug-in fixes what the number counts.
bool CMediaImportPlgMgr::GetSoundPlayPosition(void* hSound, DWORD* pdwPosition)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->GetPlayPosition(hSound, pdwPosition); });
}

bool CMediaImportPlgMgr::SetSoundPlayPosition(void* hSound, DWORD dwPosition)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->SetPlayPosition(hSound, dwPosition); });
}

bool CMediaImportPlgMgr::GetSoundVolume(void* hSound, int* pnVolume)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->GetVolume(hSound, pnVolume); });
}

bool CMediaImportPlgMgr::SetSoundVolume(void* hSound, int nVolume)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->SetVolume(hSound, nVolume); });
}

bool CMediaImportPlgMgr::GetSoundSpeedRate(void* hSound, float* pfRate)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->GetSpeedRate(hSound, pfRate); });
}

bool CMediaImportPlgMgr::SetSoundSpeedRate(void* hSound, float fRate)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->SetSpeedRate(hSound, fRate); });
}

// Reads the state from the plug-in at each call; the manager keeps no copy that could grow stale.
bool CMediaImportPlgMgr::GetSoundStatus(void* hSound, PLGSIP_SOUNDSTATUS* pStatus)
{
    return PlgRouted<CPSndImpBase>(m_pSound, hSound, false,
        [&](CPSndImpBase* p) { return p->GetStatus(hSound, pStatus); });
}
