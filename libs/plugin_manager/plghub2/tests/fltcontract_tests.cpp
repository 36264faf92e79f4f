/*
 * Checks the base classes CPFltMod and CPFltBase directly, without a manager or a plug-in file. A
 * module with three attached filters is taken through its life: refused calls before Init,
 * enumeration, detaching, and Exit. A bare filter then shows the failure answers that a derived
 * filter inherits.
 */
#include <gtest/gtest.h>
#include <plgflt.h>

namespace {

class CNoFilter : public CPFltBase {
public:
    CNoFilter() : CPFltBase(nullptr) {}
};

class CThreeFilters : public CPFltMod {
public:
    CThreeFilters() : CPFltMod(nullptr)
    {
        // The array is already constructed when this body runs, so the module can be given
        // pointers to its own members.
        for (CNoFilter& filter : m_filters3)
            AttachFilter(&filter);
    }
    CNoFilter m_filters3[3];
};

}

TEST(FilterContract, ModuleEnumeratesItsFiltersInAttachOrder)
{
    CThreeFilters module;
    EXPECT_EQ(module.GetCount(), -1);
    EXPECT_EQ(GetLastError(), FLT_E_NOTINITIALIZED);
    EXPECT_EQ(module.EnumInstance(1), nullptr);
    EXPECT_EQ(GetLastError(), FLT_E_NOTINITIALIZED);

    ASSERT_TRUE(module.Init(nullptr));
    EXPECT_TRUE(module.IsInitialized());
    // The last error reads ERROR_ALREADY_INITIALIZED here although nothing has failed.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_INITIALIZED);
    EXPECT_EQ(module.GetCount(), 3);
    EXPECT_EQ(module.EnumInstance(1), &module.m_filters3[0]);
    EXPECT_EQ(module.EnumInstance(0), &module.m_filters3[1]);
    EXPECT_EQ(module.EnumInstance(0), &module.m_filters3[2]);
    EXPECT_EQ(module.EnumInstance(0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_ITEMS);
    // Asking on after the end stays null; it takes a 1 to begin again.
    EXPECT_EQ(module.EnumInstance(0), nullptr);
    EXPECT_EQ(module.EnumInstance(1), &module.m_filters3[0]);

    // Index 0 removes the first filter. Index 5 does not exist and has to leave the rest alone, so
    // the enumeration now begins with the second filter.
    module.DetachFilter(0);
    module.DetachFilter(5);
    EXPECT_EQ(module.EnumInstance(1), &module.m_filters3[1]);

    PLG_PLGINFO info = {};
    ASSERT_TRUE(module.GetPluginInfo(&info));
    EXPECT_STREQ(info.lpszDescription, "IFPWARP.PLG");
    EXPECT_FALSE(module.ShowPluginDialog(nullptr));
    EXPECT_EQ(GetLastError(), FLT_E_NOTSUPPORTED);

    EXPECT_TRUE(module.Exit());
    EXPECT_EQ(module.GetCount(), -1);
    // A repeated Exit still succeeds.
    EXPECT_TRUE(module.Exit());
}

TEST(FilterContract, BaseFilterSupportsNothing)
{
    CNoFilter filter;
    PLGFLT_FILTERINFO info = {};
    EXPECT_FALSE(filter.GetFilterInfo(&info));
    EXPECT_EQ(GetLastError(), FLT_E_NOTSUPPORTED);
    // Cleared so that the next check cannot pass on the error left by GetFilterInfo.
    SetLastError(0);
    EXPECT_EQ(filter.GetFilterParams(nullptr), 0xFFFFFFFF);
    EXPECT_EQ(GetLastError(), FLT_E_NOTSUPPORTED);
    EXPECT_EQ(filter.ApplyFilter(nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(filter.ApplyMovieFilter(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
}
