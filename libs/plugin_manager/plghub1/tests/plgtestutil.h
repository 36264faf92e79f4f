// Shared by the plghub1 tests: a fixture that holds the supervisor with its
// plug-ins loaded, and finding a test plug-in by its description.
#ifndef PLGTESTUTIL_H
#define PLGTESTUTIL_H

#include <gtest/gtest.h>
#include <plghub1.h>
#include "plgtestlog.h"

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pSupervisor = CPlgSupervisor::GetInstance();
        ASSERT_NE(m_pSupervisor, nullptr);
        m_pSupervisor->InitPluginManager();
        m_pImport = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
        m_pExport = m_pSupervisor->GetMediaExportPlgMgrPtr(INFINITE);
        ASSERT_NE(m_pImport, nullptr);
        ASSERT_NE(m_pExport, nullptr);
    }
    void TearDown() override
    {
        if (m_pSupervisor) {
            EXPECT_EQ(m_pSupervisor->Release(), 0);
        }
    }
    // The index of the import plug-in with that description, -1 if none.
    int IndexOf(PLG_PLGTYPE type, const char* lpszDescription)
    {
        for (int i = 0; i < m_pImport->GetPluginCount(type); i++) {
            PLG_PLGINFO info = {};
            if (m_pImport->GetPluginInfo(type, i, &info) && info.lpszDescription &&
                strcmp(info.lpszDescription, lpszDescription) == 0)
                return i;
        }
        return -1;
    }

    CPlgSupervisor* m_pSupervisor = nullptr;
    CMediaImportPlgMgr* m_pImport = nullptr;
    CMediaExportPlgMgr* m_pExport = nullptr;
};

#endif
