/*
 * Gathers printer data from the spooler, the common print dialog and the driver, and passes it on
 * as names, page metrics and device modes. A device mode is a heap block whose length is read from
 * its own header, so copying, saving and loading it all rest on one size calculation. Where a
 * caller's device mode is to be replaced, the new block is finished and checked first and then
 * swapped in, so a failure leaves the old one in place. The settings file stores such a block
 * behind its length, and reading it back compares the two.
 */
#include "prnhelp.h"
#include "pimctrl.h"
#include <fnputil.h>
#include <commdlg.h>
#include <stdio.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {
// The fields up to dmDriverExtra must be there to tell the size.
const DWORD kDevModeMinimum = offsetof(DEVMODEA, dmDriverExtra) + sizeof(WORD);
// dmSize and dmDriverExtra are 16-bit, so no device mode is longer.
const DWORD kDevModeMaximum = 2 * 0xFFFF;
}  // namespace

// The driver's private bytes follow the public part, so both lengths count: a dmSize of 156 with a
// dmDriverExtra of 1000 gives 1156. NULL gives 0, which CopyDevMode and Write treat as nothing to
// store.
DWORD DevModeSize(const DEVMODEA* devMode)
{
    return devMode ? (DWORD)devMode->dmSize + devMode->dmDriverExtra : 0;
}

DEVMODEA* CopyDevMode(const DEVMODEA* devMode)
{
    DWORD size = DevModeSize(devMode);
    // The minimum comes to 40 bytes: 32 of device name, three 16-bit fields and dmDriverExtra
    // itself. A NULL device mode has size 0 and ends here too.
    if (size < kDevModeMinimum)
        return NULL;
    DEVMODEA* copy = (DEVMODEA*)malloc(size);
    if (copy)
        memcpy(copy, devMode, size);
    return copy;
}

void ReplaceDevMode(DEVMODEA** target, DEVMODEA* value)
{
    // Passing the block that *target already holds must not free it, or *target would be left
    // pointing at freed memory.
    if (*target != value)
        free(*target);
    *target = value;
}

BOOL GetDefaultPrinter(CString& name, CString& port, CString& driver, DEVMODEA** devMode)
{
    if (!devMode)
        return FALSE;
    PRINTDLGA dialog = {};
    dialog.lStructSize = 66;  // the record as it was before its 64-bit padding
#ifdef _WIN64
    dialog.lStructSize = sizeof dialog;
#endif
    // PD_RETURNDEFAULT fills the two handles without showing a dialog. It requires both to be NULL
    // on entry, which the zeroed record provides.
    dialog.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&dialog))
        return FALSE;
    BOOL ok = FALSE;
    const DEVNAMES* names = dialog.hDevNames ? (const DEVNAMES*)GlobalLock(dialog.hDevNames) : NULL;
    const DEVMODEA* mode = dialog.hDevMode ? (const DEVMODEA*)GlobalLock(dialog.hDevMode) : NULL;
    if (names && mode) {
        const char* base = (const char*)names;
        // The offsets count characters from the start of the DEVNAMES block; in the ANSI form a
        // character is one byte, so they can be added to a char pointer.
        name = base + names->wDeviceOffset;
        port = base + names->wOutputOffset;
        driver = base + names->wDriverOffset;
        // The global block is freed below, so the caller gets a malloc'ed copy that ReplaceDevMode
        // can later free.
        DEVMODEA* copy = CopyDevMode(mode);
        if (copy) {
            ReplaceDevMode(devMode, copy);
            ok = TRUE;
        }
    }
    if (names)
        GlobalUnlock(dialog.hDevNames);
    if (mode)
        GlobalUnlock(dialog.hDevMode);
    // PrintDlgA leaves both blocks to its caller, so they are freed whether or not the copy
    // succeeded.
    if (dialog.hDevNames)
        GlobalFree(dialog.hDevNames);
    if (dialog.hDevMode)
        GlobalFree(dialog.hDevMode);
    return ok;
}

BOOL GetPrinterDevMode(const char* printer, DEVMODEA** devMode)
{
    if (!printer || !devMode)
        return FALSE;
    HANDLE handle = NULL;
    if (!OpenPrinterA((LPSTR)printer, &handle, NULL))
        return FALSE;
    BOOL ok = FALSE;
    // With mode 0 the call returns the buffer size the driver needs, or a negative number on
    // failure, which the signed comparison below rejects.
    LONG size = DocumentPropertiesA(NULL, handle, (LPSTR)printer, NULL, NULL, 0);
    if (size >= (LONG)kDevModeMinimum) {
        DEVMODEA* mode = (DEVMODEA*)calloc(size, 1);
        // The size stated inside the filled block must fit the buffer, since later copies trust
        // that size and would otherwise read past the end.
        if (mode && DocumentPropertiesA(NULL, handle, (LPSTR)printer, mode, NULL, DM_OUT_BUFFER) == IDOK &&
            DevModeSize(mode) <= (DWORD)size) {
            ReplaceDevMode(devMode, mode);
            ok = TRUE;
        } else {
            free(mode);
        }
    }
    ClosePrinter(handle);
    return ok;
}

BOOL EnumPrinterList(std::vector<PRINTERENTRY>* printers)
{
    printers->clear();
    DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, needed = 0, count = 0;
    // This call has no buffer and serves to get the byte count; its failure is expected, so its
    // result is not looked at.
    EnumPrintersA(flags, NULL, 2, NULL, 0, &needed, &count);
    if (!needed)
        return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(flags, NULL, 2, buffer.data(), needed, &needed, &count))
        return FALSE;
    const PRINTER_INFO_2A* list = (const PRINTER_INFO_2A*)buffer.data();
    // The strings of the entries lie in the same buffer as the records, so they are copied into
    // the list before the buffer goes. A NULL string becomes an empty one.
    for (DWORD i = 0; i < count; ++i)
        printers->push_back({list[i].pPrinterName ? list[i].pPrinterName : "",
                             list[i].pPortName ? list[i].pPortName : "",
                             list[i].pDriverName ? list[i].pDriverName : ""});
    return !printers->empty();
}

BOOL PrinterExists(const char* name, const char* port, const char* driver)
{
    if (!name || !*name || !port || !*port || !driver || !*driver)
        return FALSE;
    std::vector<PRINTERENTRY> printers;
    // The result can be ignored: a failed listing leaves the vector empty, and the loop then finds
    // nothing.
    EnumPrinterList(&printers);
    for (const PRINTERENTRY& p : printers)
        if (strcmp(p.strName, name) == 0 && strcmp(p.strPort, port) == 0)
            return TRUE;
    return FALSE;
}

// *pimDevMode is set to NULL without being freed, so the caller must not pass a pointer that still
// owns a block. A block returned through it belongs to the caller.
BOOL QueryEpsonPrinter(const char* name, const char* port, const char* driver, const DEVMODEA* devMode,
                       BYTE autoCompensation, int compensationKind, DEVMODEA** pimDevMode, int* kindIndex)
{
    if (!name || !*name || !port || !*port || !devMode || !pimDevMode || !kindIndex)
        return FALSE;
    *pimDevMode = NULL;
    CEpdiCtrl epdi;
    if (!epdi.Open(name, port, driver, devMode))
        return FALSE;
    switch (epdi.GetPrinterType() & 0x0F) {
    case EPDI_TYPE_PIM: *kindIndex = epdi.IsPimReady() ? PRINTER_KIND_PIM_READY : PRINTER_KIND_PIM_NOT_READY; break;
    case EPDI_TYPE_NOPIM: *kindIndex = PRINTER_KIND_NO_PIM; break;
    case EPDI_TYPE_OTHER: *kindIndex = PRINTER_KIND_OTHER; break;
    }
    if (autoCompensation == 1 && (compensationKind == COMPENSATION_PIM || compensationKind == COMPENSATION_EXIF) &&
        epdi.IsPimPrinter() && epdi.IsPimReady())
        return epdi.GetPimDevMode(pimDevMode);
    return TRUE;
}

BOOL GetPrinterCapsOf(const char* device, const char* port, const char* driver, DEVMODEA* devMode, short orientation,
                      BOOL marginEquality, PRINTERCAPS* caps)
{
    if ((orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) || !caps || !devMode || !device ||
        !driver)
        return FALSE;
    short previous = devMode->dmOrientation;
    DWORD previousFields = devMode->dmFields;
    devMode->dmOrientation = orientation;
    // A driver heeds dmOrientation when its bit in dmFields is set, so both are changed for the
    // call and both are put back, even if no device context is made.
    devMode->dmFields |= DM_ORIENTATION;
    HDC dc = CreateDCA(driver, device, port, devMode);
    BOOL ok = dc != NULL;
    if (dc) {
        caps->nPhysicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
        caps->nPhysicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
        caps->nOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
        caps->nOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        caps->nPrintableWidth = GetDeviceCaps(dc, HORZRES);
        caps->nPrintableHeight = GetDeviceCaps(dc, VERTRES);
        caps->nDpiX = GetDeviceCaps(dc, LOGPIXELSX);
        caps->nDpiY = GetDeviceCaps(dc, LOGPIXELSY);
        caps->nRasterCaps = GetDeviceCaps(dc, RASTERCAPS);
        DeleteDC(dc);
        // A failed query gives -1 and is taken as 99 copies; an answer of 250 is cut to 99, and 5
        // stays 5.
        int copies = DeviceCapabilitiesA(device, port, DC_COPIES, NULL, devMode);
        if (copies <= 0)
            copies = 99;
        caps->nMaxCopies = copies < 1 ? 1 : copies > 99 ? 99 : copies;
        caps->bMarginEquality = marginEquality;
    }
    devMode->dmOrientation = previous;
    devMode->dmFields = previousFields;
    return ok;
}

CString CPrinterSettingFile::GetPath()
{
    CString folder = GetWorkFolder();
    return folder.IsEmpty() ? CString() : folder + "PRN" + "_TempSetting.tmp";
}

BOOL CPrinterSettingFile::Write(const DEVMODEA* devMode)
{
    CString path = GetPath();
    if (!devMode || path.IsEmpty())
        return FALSE;
    DWORD size = DevModeSize(devMode);
    CString temp = path + ".new";
    BOOL ok = FALSE;
    if (size > 0) {
        FILE* file = fopen(temp, "wb");
        if (file) {
            ok = fwrite(&size, 4, 1, file) == 1 && fwrite(devMode, size, 1, file) == 1;
            // The call stands before "&& ok" so that it runs even after a failed write. The same
            // order below makes sure the file is closed, which must happen before it is renamed.
            ok = fflush(file) == 0 && ok;
            ok = fclose(file) == 0 && ok;
        }
        ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
    }
    // The earlier settings file is deleted too, so a later Read cannot pick up old settings in
    // place of those that failed to be saved.
    if (!ok) {
        DeleteFileA(temp);
        DeleteFileA(path);
    }
    return ok;
}

BOOL CPrinterSettingFile::Read(DEVMODEA** devMode)
{
    CString path = GetPath();
    if (!devMode || path.IsEmpty())
        return FALSE;
    *devMode = NULL;
    FILE* file = fopen(path, "rb");
    if (!file)
        return FALSE;
    DWORD size = 0;
    DEVMODEA* mode = NULL;
    BOOL ok = FALSE;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    // The length is checked against the file before anything is allocated.
    if (length >= 4 && fseek(file, 0, SEEK_SET) == 0 && fread(&size, 4, 1, file) == 1 && size >= kDevModeMinimum &&
        size <= kDevModeMaximum && (long)size <= length - 4) {
        // A file of 1160 bytes can hold a device mode of up to 1156. The size inside the block
        // must then equal the stored length, so a damaged header is refused.
        mode = (DEVMODEA*)malloc(size);
        ok = mode && fread(mode, size, 1, file) == 1 && DevModeSize(mode) == size;
    }
    fclose(file);
    if (!ok) {
        free(mode);
        return FALSE;
    }
    *devMode = mode;
    return TRUE;
}
