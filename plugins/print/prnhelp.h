// The printer helpers of the print frames: the default printer, a
// printer's current device mode, whether a printer still exists, the
// print-matching query, and the temporary printer settings file.
// Device modes are malloc'ed blocks of dmSize + dmDriverExtra bytes.
#ifndef HARDCOPY_PRNHELP_H
#define HARDCOPY_PRNHELP_H

#include <classlib/cstring.h>
#include <classlib/object.h>
#include <winspool.h>
#include <vector>

// The system headers name a spooler function so; ours takes its place here.
#undef GetDefaultPrinter

// Printer kind index.
enum {
    PRINTER_KIND_PIM_READY = 0,     // a print-matching printer set up for it
    PRINTER_KIND_PIM_NOT_READY = 1, // such a printer that is not set up for it
    PRINTER_KIND_NO_PIM = 2,        // a printer of that maker without it
    PRINTER_KIND_OTHER = 3,         // another printer
};
// Compensation kinds.
enum { COMPENSATION_PIM = 0, COMPENSATION_EXIF = 1, COMPENSATION_NONE = 2 };

DWORD DevModeSize(const DEVMODEA* devMode);
DEVMODEA* CopyDevMode(const DEVMODEA* devMode);
// Replaces *target (freed) by `value`.
void ReplaceDevMode(DEVMODEA** target, DEVMODEA* value);

// The system's default printer; *devMode is replaced by a copy of its
// device mode. FALSE when there is no default printer.
BOOL GetDefaultPrinter(CString& name, CString& port, CString& driver, DEVMODEA** devMode);
// The driver's current device mode of the named printer replaces *devMode.
BOOL GetPrinterDevMode(const char* printer, DEVMODEA** devMode);
// The local and connected printers: name, port and driver of each, in the
// spooler's order. FALSE when they cannot be listed or there is none.
struct PRINTERENTRY {
    CString strName, strPort, strDriver;
};
BOOL EnumPrinterList(std::vector<PRINTERENTRY>* printers);

// A local or connected printer of exactly this name and port (the driver
// is not compared); FALSE when any of the three is empty.
BOOL PrinterExists(const char* name, const char* port, const char* driver);
// Sets the printer kind index from the driver settings control and, where
// print matching applies, the adjusted device mode (else NULL). Without
// the maker's settings library a printer is judged by its names.
BOOL QueryEpsonPrinter(const char* name, const char* port, const char* driver, const DEVMODEA* devMode,
                       BYTE autoCompensation, int compensationKind, DEVMODEA** pimDevMode, int* kindIndex);

// A printer's page for one orientation, in device pixels.
struct PRINTERCAPS {
    int nPhysicalWidth, nPhysicalHeight;
    int nOffsetX, nOffsetY;         // of the printable area
    int nPrintableWidth, nPrintableHeight;
    int nDpiX, nDpiY;
    int nRasterCaps;
    int nMaxCopies;                 // 1 to 99
    int bMarginEquality;            // the margin flag when read
};
static_assert(sizeof(PRINTERCAPS) == 44, "PRINTERCAPS");

// Reads the page of `orientation` (1 portrait, 2 landscape) from a printer
// device context made on the device mode, whose orientation field is
// restored afterwards. FALSE for another orientation, no record, or when
// no device context can be made.
BOOL GetPrinterCapsOf(const char* device, const char* port, const char* driver, DEVMODEA* devMode, short orientation,
                      BOOL marginEquality, PRINTERCAPS* caps);

// "PRN_TempSetting.tmp" in the work folder: the 4-byte length n of the
// device mode, then its n bytes (little-endian).
class CPrinterSettingFile : public CObject {
public:
    static CString GetPath();
    // Replaces the file through a temporary file beside it; a failure
    // leaves no file.
    BOOL Write(const DEVMODEA* devMode);
    // A consistent device mode, malloc'ed for the caller; FALSE for a
    // missing, short, empty, over-long or inconsistent file.
    BOOL Read(DEVMODEA** devMode);
};

#endif
