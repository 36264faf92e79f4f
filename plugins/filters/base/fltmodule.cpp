// CIFPFilterModule: the Init and Exit every filter module shares.
#include "fltmodule.h"

bool CIFPFilterModule::Init(const PLG_CLIENTINFO* client)
{
    if (IsInitialized())
        return true;
    const std::vector<CPFltBase*> filters = CreateFilters();
    bool complete = !filters.empty();
    for (CPFltBase* f : filters)
        complete = complete && f != nullptr;
    if (!complete) {
        // Never a hole in the list: all or nothing.
        DeleteFilters();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    for (CPFltBase* f : filters)
        AttachFilter(f);
    return CPFltMod::Init(client);
}

bool CIFPFilterModule::Exit()
{
    if (!IsInitialized())
        return true;
    DeleteFilters();
    return CPFltMod::Exit();
}
