// The resource chain, run-time classes and exceptions across modules, with
// the probe extension library loaded by name.
#include <gtest/gtest.h>
#include "probe/probe.h"
#include <array>

// Loads the probe afresh for each test and releases it afterwards. A test that unloads the probe
// itself must set m_hProbe to null, which TearDown reads as nothing left to free.
class ProbeLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hProbe = AfxLoadLibrary("classlib_probe.dll");
        // A fatal failure here skips the test body, but gtest still runs TearDown, hence the null
        // check there.
        ASSERT_NE(m_hProbe, nullptr);
    }
    void TearDown() override
    {
        if (m_hProbe)
            AfxFreeLibrary(m_hProbe);
    }
    // The cast checks nothing, so F has to match the exported function's real signature. A name
    // that isn't exported gives null, which the tests assert against before they call.
    template <class F> F Export(const char* name)
    {
        return reinterpret_cast<F>(GetProcAddress(m_hProbe, name));
    }
    HINSTANCE m_hProbe = nullptr;
};

TEST_F(ProbeLibrary, StringsComeFromTheChainInOrder)
{
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_PROBE_ONLY));
    EXPECT_STREQ(s, "found in the probe");
    EXPECT_TRUE(s.LoadString(IDS_PROBE_SHADOWED));   // the program comes first
    EXPECT_STREQ(s, "from the program");

    // Code inside the probe sees the same chain, the class library last.
    auto load = Export<PROBE_LOAD_STRING>("ProbeLoadString");
    ASSERT_NE(load, nullptr);
    load(AFX_IDS_BOLDITALIC, &s);
    EXPECT_STREQ(s, "Bold Italic");
    load(IDS_PROBE_SHADOWED, &s);
    EXPECT_STREQ(s, "from the program");

    EXPECT_EQ(AfxFindStringResourceHandle(IDS_PROBE_ONLY), m_hProbe);
    // Both strings share one block, which the program has as well.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE((IDS_PROBE_ONLY >> 4) + 1), RT_STRING),
              GetModuleHandleA(nullptr));

    // Switching the resource handle puts the probe first.
    HINSTANCE old = AfxGetResourceHandle();
    // The setting outlives the test, so the old handle is put back below. FormatStringsAndNames
    // expects the resource handle to equal the program's instance.
    AfxSetResourceHandle(m_hProbe);
    EXPECT_TRUE(s.LoadString(IDS_PROBE_SHADOWED));
    EXPECT_STREQ(s, "from the probe");
    AfxSetResourceHandle(old);

    // Unloaded early to show that the probe drops out of the chain. Clearing the handle keeps
    // TearDown from freeing it a second time.
    AfxFreeLibrary(m_hProbe);
    m_hProbe = nullptr;
    EXPECT_FALSE(s.LoadString(IDS_PROBE_ONLY));
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_PROBE_ONLY), nullptr);
}

TEST_F(ProbeLibrary, ClassesCreatedByNameWhileLoaded)
{
    CRuntimeClass* pClass = CRuntimeClass::FromName("CProbeNames");
    ASSERT_NE(pClass, nullptr);
    CObject* p = pClass->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CStringList)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CPtrList)));
    CStringList* list = static_cast<CStringList*>(p);
    list->AddTail("added by the program");
    // The list already held one string when it was created, so the program's AddTail leaves the
    // probe's string at the head.
    EXPECT_STREQ(list->GetHead(), "made by the probe");
    delete p;       // freed by the probe's destructor, memory of both modules

    // The object has to be deleted before this, because its destructor is code inside the probe.
    AfxFreeLibrary(m_hProbe);
    m_hProbe = nullptr;
    EXPECT_EQ(CRuntimeClass::FromName("CProbeNames"), nullptr);
    EXPECT_NE(CRuntimeClass::FromName("CStringList"), nullptr);
}

TEST_F(ProbeLibrary, ExceptionsThrownThereAreCaughtHere)
{
    auto throwFile = Export<PROBE_THROW_FILE>("ProbeThrowFile");
    auto throwArchive = Export<PROBE_THROW_ARCHIVE>("ProbeThrowArchive");
    auto throwMemory = Export<PROBE_THROW_MEMORY>("ProbeThrowMemory");
    // Calling a null export would crash the whole run, so the three pointers are checked together
    // first.
    ASSERT_TRUE(throwFile && throwArchive && throwMemory);

    try {
        throwFile("x.jpg");
        FAIL() << "nothing thrown";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(e->m_lOsError, ERROR_SHARING_VIOLATION);
        EXPECT_STREQ(e->m_strFileName, "x.jpg");
        char text[256];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_NE(text[0], 0);
        // Exceptions are thrown as pointers, and the handler that ends the handling also disposes
        // of the object through Delete().
        e->Delete();
    }

    try {
        throwArchive();
        FAIL() << "nothing thrown";
    } catch (CException* e) {
        // Caught through the base type, so the run-time class has to confirm the kind before the
        // static_cast below reads m_cause. The assertion is fatal for that reason.
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
        EXPECT_EQ(static_cast<CArchiveException*>(e)->m_cause, CArchiveException::badSchema);
        e->Delete();
    }

    // The memory exception is shared and survives Delete().
    for (int i = 0; i < 2; i++) {
        try {
            throwMemory();
            FAIL() << "nothing thrown";
        } catch (CMemoryException* e) {
            e->Delete();
        }
    }
}

TEST(Module, FormatStringsAndNames)
{
    CString s;
    // The temporary array lives until the end of the full expression, long enough for the call.
    // The tail "%3%%1" is read as %3, which vanishes, a lone percent sign that stays, and %1,
    // giving "%a.jpg".
    AfxFormatStrings(s, "Copy %1 to %2? %3%%1", std::array<LPCSTR, 2>{"a.jpg", "D:\\"}.data(), 2);
    EXPECT_STREQ(s, "Copy a.jpg to D:\\? %a.jpg");   // %3 has no text
    // This form takes a string id as its format. "Bold" has no %1, so the argument leaves no
    // trace.
    AfxFormatString1(s, AFX_IDS_BOLD, "unused");
    EXPECT_STREQ(s, "Bold");

    EXPECT_STREQ(AfxGetAppName(), "classlib_core_tests");
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}
