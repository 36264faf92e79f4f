/*
 * Checks run-time type information on a small hierarchy, CObject to CShape to CSquare, and on some
 * of the library's own classes. The macros tie a class record to each test class, and the tests
 * query it from an object, from RUNTIME_CLASS or by name. CShape supports identification alone,
 * while CSquare can also be created dynamically, and the two are compared on that point.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
public:
    int m_nSides = 0;
};

class CSquare : public CShape {
    // Dynamic creation needs a constructor without arguments. The one below sets four sides, so
    // DynamicCreation can tell that it really ran.
    DECLARE_DYNCREATE(CSquare)
public:
    CSquare() { m_nSides = 4; }
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CSquare, CShape)

TEST(RuntimeClass, KindsAndNames)
{
    CSquare square;
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(CFile)));
    EXPECT_STREQ(square.GetRuntimeClass()->m_lpszClassName, "CSquare");
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->GetBaseClass(), RUNTIME_CLASS(CShape));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);

    // Held as a plain CObject pointer, so the downcasts have to decide from the object's run-time
    // class. A mismatch yields null instead of a wrongly typed pointer.
    CObject* as = &square;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, as), &square);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CException, as), nullptr);

    // The library's own classes answer the same way.
    CStringArray strings;
    EXPECT_TRUE(strings.IsKindOf(RUNTIME_CLASS(CStringArray)));
    EXPECT_FALSE(strings.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    CFileException fe;
    EXPECT_TRUE(fe.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(RuntimeClass, DynamicCreation)
{
    CObject* p = RUNTIME_CLASS(CSquare)->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<CSquare*>(p)->m_nSides, 4);
    delete p;

    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);    // not creatable
    EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(CRuntimeClass::FromName("CStringList"), RUNTIME_CLASS(CStringList));
    // Lookup by name is case-sensitive, and an unknown or null name gives null.
    EXPECT_EQ(CRuntimeClass::FromName("csquare"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);

    p = CRuntimeClass::CreateObject("CSquare");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CShape)));
    delete p;
}
