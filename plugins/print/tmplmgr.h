// The objects of one template document: those the chosen template makes
// (photo areas, background, calendar, stamp) and those the user adds
// (background, frames, stamps, texts). The manager owns them, keeps them in
// creation order (later ones of a kind lie on top and win hit tests),
// draws them kind by kind, maps the template page onto a device and keeps
// the objects consistent when pages go.
#ifndef HARDCOPY_TMPLMGR_H
#define HARDCOPY_TMPLMGR_H

#include "tmplkinds.h"
#include <classlib/arrays.h>

class CCalendarObj;
struct CALENDAR_PAGE_SETTINGS;

class CTemplateObjMgr : public CObject {
    DECLARE_DYNCREATE(CTemplateObjMgr)
public:
    CTemplateObjMgr();
    explicit CTemplateObjMgr(CTmplPrintPageWnd* pageWnd);
    ~CTemplateObjMgr() override;

    virtual BOOL AddPhotoAreas();
    // NULL path: the template's background; else the material's, replacing
    // only the user's backgrounds.
    virtual BOOL AddBackground(const char* path, int category);
    virtual BOOL AddCalendar();
    // Area -1: a frame for every area, replacing every frame.
    virtual CFrameObj* AddFrame(const char* path, int category, int area);
    virtual CStampObj* AddStamp(const char* path, int category, int page);
    virtual CTextObj* AddText(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text, int page);
    virtual CStampObj* ReplaceStamp(const char* path, int category, CTemplateObj* old);
    virtual CTextObj* ReplaceText(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text,
                                  CTemplateObj* old);
    virtual BOOL DrawPhotoAreas(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual BOOL DrawBackground(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing,
                                BOOL dibOutput);
    virtual BOOL DrawCalendar(CDC* dc, double scale, POINT offset, int page, BOOL printing);
    virtual BOOL DrawStamps(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual BOOL DrawTexts(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual void DeselectAll(CTemplateObj* keep);
    virtual void SetTemplate(TEMPLATE_INFO* info);
    virtual TEMPLATE_INFO* GetTemplateInfo();
    virtual BOOL SetCalendarSettings(CALENDAR_PAGE_SETTINGS* settings);
    virtual CTmplPrintPageWnd* GetPageWnd();
    virtual const PRINTERCAPS* GetPrinterCaps();
    virtual BOOL CalcPageTransform(const RECT& target, double* scale, POINT* offset);
    virtual int HitTestPhotoArea(int x, int y, POINT origin, double scale, POINT offset, int page);
    // Texts before stamps; within a kind the last one drawn wins.
    virtual CFloatingObj* HitTestObject(int x, int y, POINT origin, double scale, POINT offset, int page);
    virtual CPhotoAreaObj* GetPhotoAreaObj();
    virtual CFrameObj* GetFrame(int area);
    virtual CBackgroundObj* GetBackground();
    virtual BOOL DeleteSelected();
    virtual BOOL DeletePage(int page, BOOL quiet);
    virtual BOOL RemoveAllFrames();
    virtual BOOL Remove(CTemplateObj* object);
    virtual int Count(CRuntimeClass* kind, BOOL selectedOnly);
    virtual CTextObj* GetSelectedText();
    virtual CStampObj* GetSelectedStamp();
    virtual BOOL IsPageFree(int page);
    virtual int RefitTexts();
    virtual int PullAllInside();
    virtual int GetLastUsedPage();
    virtual BOOL Add(CObject* object);
    virtual int FindNext(int index, CRuntimeClass* kind, BOOL selectedOnly);
    virtual int FindPrev(int index, CRuntimeClass* kind, BOOL selectedOnly);
    virtual int IndexOf(CTemplateObj* object);
    virtual CTemplateObj* GetAt(int index);
    virtual BOOL RemoveAt(int index);
    virtual CCalendarObj* GetCalendarObj();

protected:
    CObArray m_objects;
    CTmplPrintPageWnd* m_pPageWnd;
    TEMPLATE_INFO* m_pTemplate;
    CALENDAR_PAGE_SETTINGS* m_pCalendarSettings;
    // The last object of the kind, or NULL.
    CTemplateObj* Last(CRuntimeClass* kind);
    // Pulls a floating object inside its page when it lies partly outside.
    void PullInside(CFloatingObj* object);
};

#endif
