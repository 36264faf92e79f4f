// Skinned track bars and the progress bar: the horizontal slider with
// ticks and end images (WM_HSCROLL to the parent), the vertical volume
// slider (WM_VSCROLL), and the progress trough and bar.
#ifndef KEMUICTL_SLIDER_H
#define KEMUICTL_SLIDER_H

#include <classlib/window.h>
#include <vector>
#include <kemuictl/defs.h>

#define KEMSLIDER_TIMER 9997

// One class serves both orientations. The scroll message is chosen by asking Vertical() on each
// call, and the part rectangles, hit testing, content painting and window class name are virtual,
// so a subclass can change the look and layout and inherit the rest.
class KEMUICTL_API CKemSliderCtrl : public CWnd {
public:
    CKemSliderCtrl();
    ~CKemSliderCtrl() override;

    BOOL CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    void SetPos(int position, BOOL redraw = FALSE);
    int GetPos() const { return m_pos; }
    int SetPageSize(int size);
    int SetLineSize(int size);
    int GetPageSize() const { return m_page; }
    int GetLineSize() const { return m_line; }
    void SetTic(int position);
    void SetTicFreq(int frequency);
    void ClearTics(BOOL redraw = FALSE);
    int GetNumTics() const { return (int)m_ticks.size(); }
    // There is no bounds check: i must lie in 0 to GetNumTics() - 1, since an index past the end
    // of the vector is undefined behaviour. With three ticks, only 0, 1 and 2 are valid.
    int GetTic(int i) const { return m_ticks[i]; }
    BOOL SetImage(HINSTANCE module, LPCSTR leftImage, LPCSTR leftMask, LPCSTR rightImage, LPCSTR rightMask);
    BOOL SetImage(const tagKemImageListIndex* left, const tagKemImageListIndex* right);

    virtual BOOL GetItemRect(int part, RECT* rect) const;
    virtual int ItemHitTest(CPoint pt) const;
    virtual LPCSTR GetWndClassName() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int m_min, m_max, m_pos, m_page, m_line;
    SIZE m_leftSize, m_rightSize;
    HPEN m_black, m_white, m_grey;
    HBITMAP m_leftImage, m_leftMask, m_rightImage, m_rightMask;
    tagKemImageListIndex* m_leftIcon;
    tagKemImageListIndex* m_rightIcon;
    int m_pressPos;
    int m_pressedPart;
    int m_pressX, m_pressY;
    int m_thumbW, m_thumbH;
    std::vector<int> m_ticks;
    BYTE m_hover;
    BYTE m_tracking;

    void DrawSlider(CDC* pDC, CPoint pt, DWORD row, DWORD state);
    void AutoRepeat();
    bool Vertical() const;
    // Reads the orientation afresh rather than from a stored copy, so the message cannot disagree
    // with what Vertical() reports at that moment.
    UINT ScrollMessage() const { return Vertical() ? WM_VSCROLL : WM_HSCROLL; }
    void Notify(int code, int high);
    void Paint(HDC target, const RECT& update);
    // The replaceable half of painting: Paint itself is not virtual, so a subclass changes what is
    // drawn by overriding this.
    virtual void PaintContent(HDC dc, POINT offset);
    void OnButtonDown(LPARAM lParam);
    void OnMouseMove(LPARAM lParam);
    void OnButtonUp();
    BOOL OnKeyDown(WPARAM key);
    int ThumbState() const;

private:
    void FreeImages();
};

// Replaces only the part rectangles, the content painting and the class name. ItemHitTest is not
// overridden, so the base version runs here too.
class KEMUICTL_API CKemVolumeSliderCtrl : public CKemSliderCtrl {
public:
    CKemVolumeSliderCtrl();
    BOOL GetItemRect(int part, RECT* rect) const override;
    LPCSTR GetWndClassName() const override;

protected:
    void PaintContent(HDC dc, POINT offset) override;
};

class KEMUICTL_API CKemProgressCtrl : public CWnd {
public:
    explicit CKemProgressCtrl(int kind = 1);
    BOOL CreateKem(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The limits arrive as 16-bit values although they are kept as int, so a larger argument is
    // narrowed at the call: 40000 arrives as -25536. Scale bigger ranges down before passing them.
    void SetRange(short lower, short upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int position);
    int GetPos() const { return m_pos; }
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    // The length of the filled bar for the current position.
    int BarFill() const;
    virtual LPCSTR GetWndClassName() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    int m_kind;
    int m_lower, m_upper, m_pos, m_step;
    int m_barLength;
    int m_troughLeft, m_barLeft;
    void Paint(HDC dc);   // the whole client area
    void Refresh();
};

#endif
