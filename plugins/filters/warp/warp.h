// IFP_Warp: the distortion correction filter. "Auto" takes the correction
// from the distortion values the camera stored in the picture file,
// "Manual" from a slider of -100 to 100; both run the radial remap.
#ifndef IFP_WARP_H
#define IFP_WARP_H

#include <fltpane.h>
#include <fltctrls.h>
#include <fltmodule.h>
#include <fltguard.h>
#include <kemuictl/buttons.h>
#include "remap.h"

class CKemProgressDlg;

// The parameter block: header, k1, k2 (normalised radius, 1 at the
// corners) and the number of coefficients (1 or 2).
struct _tagFltWarpParam {
    DWORD dwHeader;
    float fK1;
    float fK2;
    DWORD dwCount;
};
static_assert(sizeof(_tagFltWarpParam) == 16, "_tagFltWarpParam");

// The camera's maker-note items: the macro mode and six lens aberration
// values.
#define WARP_EXIF_MACROMODE  514
#define WARP_EXIF_ABERRATION 518

// The largest coefficient the filter applies. A corner moves by k1 + k2
// times its radius: beyond this the picture would shrink to a few of its
// pixels spread over the frame.
const float kWarpMaxCoefficient = 100.0f;
// Coefficients the filter applies: one or two finite numbers within the
// bound above.
BOOL WarpUsableCoefficients(const float* k, int count);

// Auto's values from the camera's: the first three aberration values in
// macro mode 1, else the last three, each a hundredth. FALSE when all six
// are 0 (the camera recorded no distortion).
BOOL WarpCameraValues(DWORD macro, const short* aberration, float* values);

class CIFPWarp : public CIFPViewPane {
public:
    explicit CIFPWarp(HINSTANCE hResource);
    ~CIFPWarp() override;

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    BOOL SetFilterParams(void* block) override;
    DWORD GetFilterParams(void* block) override;
    HBITMAP ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR) override;
    BOOL IsParamChanged() override;
    void OnApply(BOOL bWaitCursor) override;
    LRESULT OnViewUpdate(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static int CALLBACK FilterCallback(int position, int total, LONG_PTR pane);

    // Reads the camera's values of the pane's picture file; TRUE when it
    // has usable ones.
    BOOL GetExifTag();
    void OnAutoMode();
    void OnManualMode();
    void OnPostCreate();

    BOOL IsAutoChecked() const { return m_auto.GetSafeHwnd() && m_auto.GetCheck(); }
    BOOL IsManualChecked() const { return m_manual.GetSafeHwnd() && m_manual.GetCheck(); }
    BOOL HasCameraValues() const { return m_bCameraValues; }
    const float* CameraValues() const { return m_values; }
    HBITMAP GetAutoResult() const { return m_hAutoResult; }
    CKemRadioButton& AutoButton() { return m_auto; }
    CIFPSliderEdit& Slider() { return m_slider; }
    int GetLastPosition() const { return m_nLastPos; }
    CKemProgressDlg* GetProgressDialog() const { return m_guard.Dialog(); }
    BOOL IsCorrecting() const { return m_guard.IsRunning(); }

protected:
    CKemRadioButton m_auto, m_manual;
    CIFPSliderEdit m_slider;
    BOOL m_bManualActive;
    BOOL m_bCameraValues;
    float m_values[3];
    float m_coefficients[2];
    HBITMAP m_hAutoResult;          // the whole picture corrected by Auto
    HBITMAP m_hCopy;                // the pane's own copy of the picture
    int m_nLastPos;                 // the slider position handled last, this pane's own
    BOOL m_bControls;
    CFltRunGuard m_guard;           // the running correction and its progress dialog

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    void OnHScroll(UINT code, int pos, HWND control) override;
    BOOL CreateControlClass();
    void DestroyControlClass();
    void DeleteAutoResult();
    // The remap of source into a new picture like it; null when it failed
    // or was cancelled.
    HBITMAP Correct(HBITMAP source, float* coefficients, int count, PLGPROGRESSPROC progress, LONG_PTR user);
    void ShowThumbnailOf(HBITMAP picture);
};

class CIFPMWarp : public CIFPOneFilterModule<CIFPWarp> {
public:
    using CIFPOneFilterModule::CIFPOneFilterModule;
};

#endif
