// What the plug-in objects of most function plug-ins share: their plug-in
// record (version 1.1.1, the maker's name from the glossary, a description
// and the module) and a command list that is built when it is first asked
// for and kept until the plug-in frees it (at Exit) or is deleted.
// A header only, included as "../common/fnpplugin.h" like fnpmodule.h.
#ifndef FNP_FNPPLUGIN_H
#define FNP_FNPPLUGIN_H

#include <plgfnc.h>
#include <kemgloss.h>

class CFnpPluginObject : public CPFncBase {
public:
    ~CFnpPluginObject() override { FreeCommands(); }

    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = m_info;
        return true;
    }
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override
    {
        if (!count || !list)
            return false;
        if (!m_pCommands)
            BuildCommandInfoList();
        *count = m_nCommands;
        *list = m_pCommands;
        return true;
    }

protected:
    CFnpPluginObject() : m_info(), m_pCommands(nullptr), m_nCommands(0) {}

    // The record of this plug-in in `instance`; the maker's name is the
    // glossary's text 20379.
    void InitPluginInfo(HINSTANCE instance, const char* description)
    {
        m_info = PLG_PLGINFO();
        m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
        KemGetString(20379, m_company, sizeof m_company);
        m_info.lpszMaker = m_company;
        m_info.lpszDescription = description;
        m_info.hInstance = instance;
    }
    // A record of the plug-in's own making.
    void SetPluginInfo(const PLG_PLGINFO& info) { m_info = info; }
    // Makes the command list with SetCommands.
    virtual void BuildCommandInfoList() = 0;
    // The command list becomes a copy of these records; the texts they
    // point to stay the derived object's.
    void SetCommands(const PLGFNC_COMMANDINFO* commands, int count)
    {
        FreeCommands();
        m_pCommands = new PLGFNC_COMMANDINFO[count]();
        for (int i = 0; i < count; ++i)
            m_pCommands[i] = commands[i];
        m_nCommands = count;
    }
    void FreeCommands()
    {
        delete[] m_pCommands;
        m_pCommands = nullptr;
        m_nCommands = 0;
    }

private:
    PLG_PLGINFO m_info;
    char m_company[256] = "";
    PLGFNC_COMMANDINFO* m_pCommands;
    int m_nCommands;
};

#endif
