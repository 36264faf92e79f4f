// IFP_AutoFix: Instant Fix, the one-click correction of a picture or of
// every frame of a movie.
//
// The correction works on 32-bit (or 24-bit) rows in place: histograms of
// the middle of the picture give the 99.5 % points of red, blue and luma;
// the picture goes to YCbCr, is stretched so that the brightest part
// becomes white, dark pictures are lifted with a gamma curve and stronger
// colours, the picture variant sharpens the luma, and the rows return to
// RGB. Every stage is a function of its own so that each can be checked
// against the reference computation of the tests.
#ifndef IFP_AUTOFIX_H
#define IFP_AUTOFIX_H

#include <fltpane.h>
#include <fltpixels.h>
#include <qteffects.h>
#include <fltmodule.h>
#include <fltguard.h>
#include <plgrec.h>

class CKemProgressDlg;

// What one correction keeps between its stages.
struct AutoFixState {
    DWORD red[256], green[256], blue[256], luma[256];
    int redPoint, bluePoint, lumaPoint;     // 99.5 % points, 1..255
    PLGPROGRESSPROC progress;
    LONG_PTR user;
    int total;                              // steps announced
    int done;                               // steps reported
    BOOL cancelled;
};

// The stages. Pixels are bm->bmHeight rows of bm->bmWidthBytes bytes with
// bm->bmBitsPixel / 8 bytes a pixel (24 or 32).
void AutoFixBuildHistograms(AutoFixState* st, const BITMAP* bm, const BYTE* pixels);
void AutoFixFindPercentiles(AutoFixState* st, const BITMAP* bm);
// The per-row stages return FALSE once the progress callback asked to stop.
BOOL AutoFixToYCbCr(AutoFixState* st, const BITMAP* bm, BYTE* pixels);
BOOL AutoFixStretchLevels(AutoFixState* st, const BITMAP* bm, BYTE* pixels);
BOOL AutoFixAdjustBrightness(AutoFixState* st, const BITMAP* bm, BYTE* pixels);
BOOL AutoFixSharpen(AutoFixState* st, const BITMAP* bm, BYTE* pixels);
BOOL AutoFixToRGB(AutoFixState* st, const BITMAP* bm, BYTE* pixels);
// The gain of the levels stage for the three points: 255 / reference, at
// most 4.
double AutoFixGain(int redPoint, int bluePoint, int lumaPoint);
// The mean brightness L of a YCbCr picture that decides the lift.
double AutoFixBrightnessLevel(const BITMAP* bm, const BYTE* pixels);

// The picture variant and the frame variant (no sharpening). FALSE when
// the callback (may be NULL) asked to cancel, or for a picture of another
// depth or without pixels (ERROR_INVALID_PARAMETER, nothing changed).
BOOL AutoFixCorrect(BITMAP* bm, BYTE* pixels, PLGPROGRESSPROC progress, LONG_PTR user);
BOOL AutoFixCorrectFrame(BITMAP* bm, BYTE* pixels, PLGPROGRESSPROC progress, LONG_PTR user);

// The offset of the pixel bits in a packed DIB of `size` bytes (after the
// header and its colour table), or -1 when the header is not one we know
// or the bits would not lie inside the block.
long AutoFixFrameBits(const BYTE* dib, DWORD size);

// Every frame of the movie corrected into one new "jpeg" video track (its
// media at time scale 600) that replaces the movie's video tracks. The
// same movie, or NULL with the last error: ERROR_INVALID_DATA for a movie
// without video samples or with a time scale of 0 or less, ERROR_CANCELLED
// when the callback asked to stop, a toolbox error otherwise. The movie is
// left unchanged on failure.
void* AutoFixMovieFrames(void* movie, PLGPROGRESSPROC progress, LONG_PTR user);

class CIFPAutoFix : public CIFPScrollViewPane {
public:
    CIFPAutoFix(HINSTANCE hResource, CQTEffects* pEffects);

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void*) override { return 0; }
    DWORD GetFilterParams(void*) override { return 0; }
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    void* ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR) override;

    BOOL IsParamChanged() override { return m_bPreviewDone; }
    LRESULT OnUpdate(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnViewSelectRegion(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnViewFrameChange(WPARAM wParam, LPARAM lParam) override;

    static int CALLBACK FilterCallback(int position, int total, LONG_PTR pane);

    BOOL IsPreviewDone() const { return m_bPreviewDone; }
    BOOL IsCorrecting() const { return m_guard.IsRunning(); }
    CKemProgressDlg* GetProgressDialog() const { return m_guard.Dialog(); }

protected:
    CQTEffects* m_pEffects;
    BOOL m_bPreviewDone;
    BOOL m_bStale;                  // the picture changed while the preview was made
    CFltRunGuard m_guard;           // the running correction and its progress dialog

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    LRESULT Preview(LPARAM lParam);
};

class CIFPMAutoFix : public CIFPFilterModule {
public:
    explicit CIFPMAutoFix(AFX_EXTENSION_MODULE* pModule);
    ~CIFPMAutoFix() override;

protected:
    CQTEffects* m_pEffects;
    CIFPAutoFix* m_pAutoFix;
    std::vector<CPFltBase*> CreateFilters() override;
    void DeleteFilters() override;
};

#endif
