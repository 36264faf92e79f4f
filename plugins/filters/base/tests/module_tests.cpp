// CIFPFilterModule: the filters of a module are made all or none.
#include <gtest/gtest.h>
#include <fltmodule.h>

namespace {

// Checks that a filter module's Init either yields all its filters or fails and leaves none alive.
// Each CountedFilter raises a counter in its TestModule when made and lowers it when deleted, so
// the tests can see leaks. TestModule can return an empty list or one ending in null, and counts
// the calls of DeleteFilters.
class CountedFilter : public CPFltBase {
public:
    explicit CountedFilter(int* alive) : CPFltBase(nullptr), m_alive(alive) { ++*m_alive; }
    ~CountedFilter() override { --*m_alive; }

private:
    int* m_alive;
};

// Makes `made` filters, then a hole when `hole` is set.
class TestModule : public CIFPFilterModule {
public:
    TestModule(int made, bool hole) : CIFPFilterModule(nullptr), m_made(made), m_hole(hole) {}
    // Exit has to run here: in the base destructor the DeleteFilters of this class could no longer
    // be reached.
    ~TestModule() override { Exit(); }
    int alive = 0;
    int deletes = 0;

protected:
    int m_made;
    bool m_hole;
    std::vector<CPFltBase*> m_filters;
    std::vector<CPFltBase*> CreateFilters() override
    {
        for (int i = 0; i < m_made; ++i)
            m_filters.push_back(new CountedFilter(&alive));
        // The null goes only into the returned copy; m_filters keeps just what was made.
        std::vector<CPFltBase*> list = m_filters;
        if (m_hole)
            list.push_back(nullptr);
        return list;
    }
    void DeleteFilters() override
    {
        ++deletes;
        for (CPFltBase* f : m_filters)
            delete f;
        m_filters.clear();
    }
};

TEST(FilterModule, AFilterThatCannotBeMadeFailsInitAndLeavesNothing)
{
    const struct {
        int made;
        bool hole;
    } failing[] = {{0, false}, {0, true}, {2, true}};
    for (const auto& c : failing) {
        TestModule module(c.made, c.hole);
        SetLastError(0);
        EXPECT_FALSE(module.Init(nullptr)) << c.made << c.hole;
        EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, GetLastError());
        EXPECT_EQ(-1, module.GetCount()) << "not initialised";
        EXPECT_EQ(0, module.alive) << "what was made is deleted again";
        EXPECT_EQ(1, module.deletes);
    }
    TestModule module(3, false);
    ASSERT_TRUE(module.Init(nullptr));
    // A second Init succeeds without making filters again: three stay alive, not six.
    ASSERT_TRUE(module.Init(nullptr));
    EXPECT_EQ(3, module.GetCount());
    EXPECT_EQ(3, module.alive);
    ASSERT_TRUE(module.Exit());
    EXPECT_EQ(0, module.alive);
    EXPECT_EQ(-1, module.GetCount());
    ASSERT_TRUE(module.Exit());
    EXPECT_EQ(1, module.deletes) << "Exit on an uninitialised module releases nothing";
}

}  // namespace
