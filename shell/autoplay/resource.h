// Resource ids of AutoPlay.dll.
#ifndef KEM_AUTOPLAY_RESOURCE_H
#define KEM_AUTOPLAY_RESOURCE_H

#define IDI_AUTOPLAY    1   // the handler's first icon ("DefaultIcon" ...,0)
#define IDS_PROVIDER    1   // "Provider"
#define IDS_ACTION      2   // "Action" when the glossary library does not load

#endif
