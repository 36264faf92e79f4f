/*
 * Tests the life of the shared supervisor: how references are counted, when plug-ins are loaded
 * and unloaded, and what happens when threads take and release it at the same time. Each test
 * gives back the references it takes, because the plug-ins stay loaded until the last release.
 * Loads and unloads are read from the init and exit events in the shared log, as differences from
 * earlier counts.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "plgtestutil.h"

TEST(Supervisor, CountsReferencesAndUnloadsAtTheLastRelease)
{
    CPlgSupervisor* p1 = CPlgSupervisor::GetInstance();
    CPlgSupervisor* p2 = CPlgSupervisor::GetInstance();
    CPlgSupervisor* p3 = CPlgSupervisor::GetInstance();
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p1, p3);
    // Nothing is loaded before InitPluginManager.
    EXPECT_EQ(p1->GetMediaImportPlgMgrPtr(0), nullptr);
    EXPECT_EQ(p1->GetMediaExportPlgMgrPtr(0), nullptr);
    EXPECT_EQ(WaitForSingleObject(p1->GetInitializedEventHandle(), 0), (DWORD)WAIT_TIMEOUT);

    int nInits = PlgTestCount("hi:init");
    p1->InitPluginManager();
    EXPECT_NE(p1->GetMediaImportPlgMgrPtr(0), nullptr);
    EXPECT_NE(p1->GetMediaExportPlgMgrPtr(0), nullptr);
    // A second initialisation finds the plug-ins loaded and does not call Init again.
    p2->InitPluginManager();
    EXPECT_EQ(PlgTestCount("hi:init"), nInits + 1);
    EXPECT_NE(GetModuleHandleA("IIP_TestHi.kpl"), nullptr);

    int nExits = PlgTestCount("hi:exit");
    // With three references held the releases answer 3, 2 and 0: the count before the release,
    // except that the last one answers 0. Only that last one unloads the plug-ins.
    EXPECT_EQ(p3->Release(), 3);
    EXPECT_EQ(p2->Release(), 2);
    EXPECT_EQ(PlgTestCount("hi:exit"), nExits);
    EXPECT_EQ(p1->Release(), 0);
    EXPECT_EQ(PlgTestCount("hi:exit"), nExits + 1);
    EXPECT_EQ(PlgTestCount("xa:exit") , PlgTestCount("xa:init"));
    EXPECT_EQ(GetModuleHandleA("IIP_TestHi.kpl"), nullptr);
    EXPECT_EQ(GetModuleHandleA("IXP_TestA.kpl"), nullptr);

    // A new supervisor starts uninitialised.
    CPlgSupervisor* p4 = CPlgSupervisor::GetInstance();
    ASSERT_NE(p4, nullptr);
    EXPECT_EQ(p4->GetMediaImportPlgMgrPtr(0), nullptr);
    EXPECT_EQ(p4->Release(), 0);
}

TEST(Supervisor, KeepsTheCurrentDirectory)
{
    char szTemp[MAX_PATH], szBefore[MAX_PATH], szAfter[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    GetCurrentDirectoryA(MAX_PATH, szBefore);
    ASSERT_TRUE(SetCurrentDirectoryA(szTemp));
    char szExpected[MAX_PATH];
    // Read back instead of comparing with szTemp, since GetTempPath ends its path with a backslash
    // and the current directory may be reported in another spelling.
    GetCurrentDirectoryA(MAX_PATH, szExpected);

    CPlgSupervisor* pSupervisor = CPlgSupervisor::GetInstance();
    pSupervisor->InitPluginManager();
    GetCurrentDirectoryA(MAX_PATH, szAfter);
    pSupervisor->Release();
    SetCurrentDirectoryA(szBefore);
    EXPECT_STREQ(szAfter, szExpected);
}

TEST(Supervisor, ManyThreadsTakeAndReleaseItAtOnce)
{
    int nInits = PlgTestCount("hi:init"), nExits = PlgTestCount("hi:exit");
    // A manual-reset event, so that one SetEvent lets all eight threads go together.
    HANDLE hStart = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> nFailures(0), nDone(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&] {
            WaitForSingleObject(hStart, INFINITE);
            for (int i = 0; i < 10; i++) {
                CPlgSupervisor* pSupervisor = CPlgSupervisor::GetInstance();
                if (!pSupervisor) {
                    nFailures++;
                    continue;
                }
                pSupervisor->InitPluginManager();
                CMediaImportPlgMgr* pImport = pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
                if (!pImport || pImport->IsSupported(PLGMEDIA_IMAGE, "X:\\a.tsa", nullptr, 0) != PLGMEDIA_IMAGE)
                    nFailures++;
                else
                    nDone++;
                pSupervisor->Release();
            }
        });
    }
    SetEvent(hStart);
    for (std::thread& t : threads)
        t.join();
    CloseHandle(hStart);
    EXPECT_EQ(nFailures.load(), 0);
    // Eight threads with ten rounds each make 80 passes. Rounds that overlap share one load, so
    // the number of loads can be anything from 1 to 80 and is given just a lower bound.
    EXPECT_EQ(nDone.load(), 80);
    // Every load was matched by an unload, and nothing stays loaded.
    EXPECT_GE(PlgTestCount("hi:init"), nInits + 1);
    EXPECT_EQ(PlgTestCount("hi:init") - nInits, PlgTestCount("hi:exit") - nExits);
    EXPECT_EQ(GetModuleHandleA("IIP_TestHi.kpl"), nullptr);
}

TEST(PlgMgr, ABareManagerCannotBeInitialised)
{
    // A manager that was not set up answers with a failure value or a count of 0.
    CPlgMgr manager;
    EXPECT_FALSE(manager.InitManager(nullptr, nullptr, PLG_PREFIX_IMPORT));
    EXPECT_FALSE(manager.EndManager());
    CMediaImportPlgMgr import;
    EXPECT_FALSE(import.EndManager());
    EXPECT_EQ(import.GetPluginCount(PLGTYPE_IMAGEIMPORT), 0);
    EXPECT_EQ(import.OpenImage("X:\\a.tsa", nullptr, 0), nullptr);
}
