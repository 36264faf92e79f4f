// What the import plug-in test programs share: a fixture that holds the
// supervisor with its plug-ins loaded and its media import manager.
#ifndef IIP_IMPORT_MANAGER_H
#define IIP_IMPORT_MANAGER_H

#include <gtest/gtest.h>
#include <plghub1.h>

class ImportManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sv = CPlgSupervisor::GetInstance();
        m_sv->InitPluginManager();
        m_mgr = m_sv->GetMediaImportPlgMgrPtr(INFINITE);
        ASSERT_NE(m_mgr, nullptr);
    }
    void TearDown() override { m_sv->Release(); }

    CPlgSupervisor* m_sv = nullptr;
    CMediaImportPlgMgr* m_mgr = nullptr;
};

#endif
