// Resource and message ids of the window test library.
#ifndef WINPROBE_IDS_H
#define WINPROBE_IDS_H

#define IDD_PROBE_DIALOG 300
#define IDC_PROBE_EDIT 301
#define WM_PROBE_ASK (WM_APP + 1)
#define ID_PROBE_BASECMD 100
#define ID_PROBE_SHAREDCMD 101

#endif
