/*
 * Runs CFunctionPlgMgr with real test plug-ins through its whole life: start, command lookup,
 * running, renewal of the list, and end. Commands are looked up by their id, because their
 * manager-wide index depends on which plug-ins are loaded and in what order. What reaches a
 * plug-in is read from the notes it leaves in the shared log, and module handles show whether it
 * has been unloaded.
 */
#include <gtest/gtest.h>
#include <plghub2.h>
#include "../../plghub1/tests/plgtestlog.h"

// The manager-wide index of a command id, -1 if none.
static int CommandOf(CFunctionPlgMgr& manager, int nCommandID)
{
    for (int i = 0; i < manager.GetCommandCount(); i++) {
        PLGFNC_COMMANDINFO command = {};
        if (manager.GetCommandInfo(i, &command, nullptr) && command.nCommandID == nCommandID)
            return i;
    }
    return -1;
}

TEST(FunctionPlgMgr, OffersTheCommandsOfEveryPlugin)
{
    CFunctionPlgMgr* pManager = new CFunctionPlgMgr;
    EXPECT_TRUE(pManager->IsKindOf(RUNTIME_CLASS(CFunctionPlgMgr)));
    // The second member is the manager itself. The plug-in checks it along with the null reserved
    // members and then notes "managers".
    PLGFNC_CLIENTMGRPTR managers = {nullptr, pManager, nullptr, nullptr};
    PLGFNC_CLIENTFUNCPTR functions = {nullptr, nullptr};
    int nManaged = PlgTestCount("fa:managers");
    ASSERT_TRUE(pManager->InitManager(&managers, &functions, PLG_PREFIX_FUNCTION));
    EXPECT_EQ(PlgTestCount("fa:managers"), nManaged + 1);
    // The plug-in whose Init fails is no longer loaded, while its note in the log proves that Init
    // was called.
    EXPECT_EQ(GetModuleHandleA("FNP_TestInitFail.kpl"), nullptr);
    EXPECT_GT(PlgTestCount("finitfail:init"), 0);

    int nOne = CommandOf(*pManager, 9001), nTwo = CommandOf(*pManager, 9002);
    int nBeta = CommandOf(*pManager, 9003);
    ASSERT_GE(nOne, 0);
    ASSERT_GE(nBeta, 0);
    // The commands of one plug-in stay together and keep its order.
    EXPECT_EQ(nTwo, nOne + 1);
    // Plug-in B reports one command on the first request, so the second is not known yet.
    EXPECT_EQ(CommandOf(*pManager, 9004), -1);

    PLGFNC_COMMANDINFO command = {};
    PLG_PLGINFO info = {};
    ASSERT_TRUE(pManager->GetCommandInfo(nTwo, &command, &info));
    EXPECT_STREQ(command.lpszName, "Alpha two");
    EXPECT_EQ(command.nGroup, PLGFNC_GROUP_FILE);
    EXPECT_STREQ(command.lpszImageList, "KEMUIB_TOOLMENU");
    EXPECT_STREQ(info.lpszDescription, "Test function fa");
    EXPECT_EQ(info.hInstance, GetModuleHandleA("FNP_TestA.kpl"));
    EXPECT_FALSE(pManager->GetCommandInfo(pManager->GetCommandCount(), &command, &info));
    EXPECT_FALSE(pManager->GetCommandInfo(-1, &command, &info));

    // The plug-in gets its own index and the caller's paths.
    const char* paths[] = {"X:\\a.jpg", "X:\\b.jpg"};
    bool bResult = false;
    // Command 9002 has the own index 1, which runs and answers false: the call succeeds while
    // bResult is false.
    EXPECT_TRUE(pManager->InvokeCommand(nTwo, nullptr, 2, paths, bResult));
    EXPECT_FALSE(bResult);
    EXPECT_EQ(PlgTestCount("fa:exec:1:X:\\a.jpg|X:\\b.jpg"), 1);
    EXPECT_TRUE(pManager->InvokeCommand(nOne, nullptr, 0, nullptr, bResult));
    EXPECT_TRUE(bResult);
    EXPECT_EQ(PlgTestCount("fa:exec:0:"), 1);
    EXPECT_FALSE(pManager->InvokeCommand(pManager->GetCommandCount(), nullptr, 0, nullptr, bResult));
    // One file is announced without a path array, so the command must not be started.
    EXPECT_FALSE(pManager->InvokeCommand(nOne, nullptr, 1, nullptr, bResult));

    // A new list brings the second command of plug-in B, which throws.
    ASSERT_TRUE(pManager->UpdateCommandInfoList());
    // Looked up after the update, since the list has been built anew.
    int nThrows = CommandOf(*pManager, 9004);
    ASSERT_GE(nThrows, 0);
    // The throw is caught by the manager and reported as not run, yet the note below shows that
    // the plug-in was reached.
    EXPECT_FALSE(pManager->InvokeCommand(nThrows, nullptr, 0, nullptr, bResult));
    EXPECT_FALSE(bResult);
    EXPECT_EQ(PlgTestCount("fb:exec:1:"), 1);

    int nExits = PlgTestCount("fa:exit");
    EXPECT_TRUE(pManager->EndManager());
    EXPECT_EQ(PlgTestCount("fa:exit"), nExits + 1);
    // Ending the manager empties its command list, ends the plug-in and unloads its module.
    EXPECT_EQ(pManager->GetCommandCount(), 0);
    EXPECT_EQ(GetModuleHandleA("FNP_TestA.kpl"), nullptr);
    // There is no start left to match this second end.
    EXPECT_FALSE(pManager->EndManager());
    delete pManager;
}

TEST(FunctionPlgMgr, DeletingAnInitialisedManagerUnloadsItsPlugins)
{
    CFunctionPlgMgr* pManager = new CFunctionPlgMgr;
    // Without a manager record the plug-ins still get the manager.
    int nManaged = PlgTestCount("fa:managers");
    ASSERT_TRUE(pManager->InitManager(nullptr, nullptr, PLG_PREFIX_FUNCTION));
    EXPECT_EQ(PlgTestCount("fa:managers"), nManaged + 1);
    // Read before the delete, as the destructor alone has to cause the one further exit.
    int nExits = PlgTestCount("fb:exit");
    delete pManager;
    EXPECT_EQ(PlgTestCount("fb:exit"), nExits + 1);
    EXPECT_EQ(GetModuleHandleA("FNP_TestB.kpl"), nullptr);
}
