// Drops: the volume rule, and real CF_HDROP data objects handed to the
// album control's registered drop target, which copies or moves the files
// (with their linked sounds) into the album under the point.
#include "album_ui.h"
#include <kemuifrw/albumctrl.h>
#include <gtest/gtest.h>

namespace {

// One volume means the same drive letter, or the same server and share, both compared without
// regard to case. \\srv\photos and \\srv\other share a server but not a share, so that row is a
// copy. A bare a.jpg names no volume at all and also gives a copy, which leaves the source where
// it is.
TEST(DropTarget, VolumeRule)
{
    struct Case {
        const char *source, *destination;
        DROPEFFECT effect;
    } cases[] = {
        {"C:\\Pictures\\a.jpg", "C:\\Albums\\Trip", DROPEFFECT_MOVE},
        {"c:\\Pictures\\a.jpg", "C:\\Albums", DROPEFFECT_MOVE},
        {"C:\\Pictures\\a.jpg", "D:\\Albums", DROPEFFECT_COPY},
        {"C:\\Pictures\\a.jpg", "\\\\srv\\photos\\x", DROPEFFECT_COPY},
        {"\\\\srv\\photos\\2003\\a.jpg", "\\\\SRV\\Photos\\2004", DROPEFFECT_MOVE},
        {"\\\\srv\\photos\\a.jpg", "\\\\srv\\other\\a", DROPEFFECT_COPY},
        {"\\\\srv\\photos\\a.jpg", "C:\\Albums", DROPEFFECT_COPY},
        {"\\\\srv\\photos", "\\\\srv\\photos\\sub", DROPEFFECT_MOVE},
        {"a.jpg", "C:\\Albums", DROPEFFECT_COPY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKemDropTarget::GetVolumeEffect(c.source, c.destination), c.effect)
            << c.source << " -> " << c.destination;
}

class DropCtrl : public CKemAlbumCtrl {
public:
    // The QueryInterface adds a reference that the caller must release, as DropOnAlbum does once
    // the drop is over.
    IDropTarget* Target()
    {
        IDropTarget* t = nullptr;
        m_dropTarget.GetControllingUnknown()->QueryInterface(IID_IDropTarget, (void**)&t);
        return t;
    }
};

struct AlbumDrop : AlbumCtrlTest<DropCtrl> {
    void SetUp() override
    {
        OpenWorld(340, 400);
        // The tree and the CurrentAlbum value are in place before OpenCtrl creates the control.
        // The tests rely on this order of the names: item 0 is Trip, the current album, and item 1
        // is Zoo.
        env.Group("Family", {"Trip", "Zoo"});
        KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Trip").c_str());
        OpenCtrl(CRect(10, 10, 310, 350));
    }
    // Drags the data over the screen point of album `i` and drops it there
    // with the keys; the effect the target reported.
    DWORD DropOnAlbum(COleDataSource* source, int i, DWORD keys)
    {
        CRect cell;
        ctrl->GetGroup(0)->GetItemRect(i, cell);
        // GetItemRect answers in client coordinates, while a drop target is given screen
        // coordinates, hence the conversion below.
        POINT pt = {cell.CenterPoint().x, cell.top + 20};
        ctrl->ClientToScreen(&pt);
        IDataObject* data = nullptr;
        source->GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&data);
        IDropTarget* target = ctrl->Target();
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        POINTL at = {pt.x, pt.y};
        target->DragEnter(data, MK_LBUTTON | keys, at, &effect);
        // The effect is an in/out parameter: it carries the allowed effects in and the chosen one
        // out. It is set anew before each call, or the answer to one call would narrow what the
        // next may choose.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragOver(MK_LBUTTON | keys, at, &effect);
        DWORD over = effect;
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // The left button is missing from the keys here, since letting it go is what causes a
        // drop.
        target->Drop(data, keys, at, &effect);
        target->Release();
        data->Release();
        // Messages posted by the drop are handled before the caller looks at the folders and at
        // the frame.
        Pump(30);
        // A refusal in DragOver counts as a refusal of the whole drop, whatever Drop left in the
        // effect.
        return over == DROPEFFECT_NONE ? DROPEFFECT_NONE : effect;
    }
    // The caller deletes the source. The global blocks belong to it once they are cached, so the
    // tests never free them.
    COleDataSource* Files(const std::vector<std::string>& paths, bool albumMark = false)
    {
        CStringArray list;
        for (const std::string& p : paths)
            list.Add(env.Path(p).c_str());
        COleDataSource* s = new COleDataSource;
        s->CacheGlobalData(CF_HDROP, KemBuildHDrop(list));
        if (albumMark)
            s->CacheGlobalData(KemAlbumClipFormat(), KemDwordBlock(1));
        return s;
    }
};

TEST_F(AlbumDrop, FilesMoveOnOneVolumeWithTheirLinkedSounds)
{
    env.Folder("camera");
    env.File("camera\\IMG_0001.tsa");
    env.File("camera\\IMG_0001.wav", "RIFF");
    env.File("camera\\IMG_0002.tsa");
    // Only the two pictures are listed. IMG_0001.wav must follow through its base name, and
    // IMG_0002 shows that a picture without a sound moves as well.
    COleDataSource* s = Files({"camera\\IMG_0001.tsa", "camera\\IMG_0002.tsa"});
    EXPECT_EQ(DropOnAlbum(s, 1, 0), (DWORD)DROPEFFECT_MOVE);   // the same drive: move
    delete s;
    std::string zoo = env.albums + "\\Family\\Zoo\\";
    EXPECT_TRUE(env.Exists(zoo + "IMG_0001.tsa"));
    EXPECT_TRUE(env.Exists(zoo + "IMG_0001.wav"));
    EXPECT_TRUE(env.Exists(zoo + "IMG_0002.tsa"));
    EXPECT_FALSE(env.Exists("camera\\IMG_0001.tsa"));
    EXPECT_FALSE(env.Exists("camera\\IMG_0001.wav"));
    // A move makes the destination the current album.
    CString current;
    KemGetAlbumValue("CurrentAlbum", current);
    EXPECT_EQ(Str(current), env.albums + "\\Family\\Zoo");
    // One change for the whole drop, although three files moved.
    EXPECT_EQ(frame->changed, 1);
}

TEST_F(AlbumDrop, CtrlCopiesAndFoldersNeedTheAlbumMark)
{
    env.Folder("camera");
    env.File("camera\\IMG_0003.tsa");
    env.File("camera\\IMG_0003.wav", "RIFF");
    COleDataSource* s = Files({"camera\\IMG_0003.tsa"});
    // Source and album lie on one drive, so without the Ctrl key this drop would be a move.
    EXPECT_EQ(DropOnAlbum(s, 0, MK_CONTROL), (DWORD)DROPEFFECT_COPY);
    delete s;
    std::string trip = env.albums + "\\Family\\Trip\\";
    EXPECT_TRUE(env.Exists(trip + "IMG_0003.tsa"));
    EXPECT_TRUE(env.Exists(trip + "IMG_0003.wav"));
    EXPECT_TRUE(env.Exists("camera\\IMG_0003.tsa"));
    // A plain folder in the list is refused; an album (marked) goes into
    // the group under the point.
    env.Folder("loose");
    s = Files({"loose"});
    EXPECT_EQ(DropOnAlbum(s, 0, 0), (DWORD)DROPEFFECT_NONE);
    delete s;
    EXPECT_TRUE(env.Exists("loose"));
    env.Group("Other", {"Beach"});
    s = Files({env.albums + "\\Other\\Beach"}, true);
    // The point lies on Trip, yet Beach must land beside it in Family, not inside it.
    EXPECT_EQ(DropOnAlbum(s, 0, MK_SHIFT), (DWORD)DROPEFFECT_MOVE);
    delete s;
    EXPECT_TRUE(env.Exists(env.albums + "\\Family\\Beach"));
    EXPECT_FALSE(env.Exists(env.albums + "\\Other\\Beach"));
}

} // namespace
