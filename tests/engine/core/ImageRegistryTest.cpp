/*
 * Drives the image registry through a host double that counts loads and live images. It checks how
 * ids are registered from XML and how handles lock descriptions. A description's image is loaded
 * when its lock count rises from 0 and freed when the count falls back to 0. Each handle adds at
 * most one lock. Copies, assignments, moves and destruction of handles must keep the count right,
 * also when two threads lock at once.
 */
#include "engine/core/ImageRegistry.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/Log.h"
#include "tests/engine/RegistryHostDouble.h"
#include "tests/framework/files/TestFolder.h"

namespace {

class ImageRegistry : public Zest::DataFolderTest {
protected:
    // Registers the textures of a description's root.
    void Load(const std::string& xml) {
        const XmlDocumentPtr document = XmlCreateDocument();
        ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
        LoadTextureRegistry(mRegistry, XmlSelectNode(*document, "root"));
    }
    // Returns a marker for ids with no handle, so failed registrations compare as plain text.
    std::string FileOf(const std::string& id) const {
        const KCImageHandle handle = mRegistry.GetHandle(id);
        return handle.IsEmpty() ? "<none>" : handle.GetDesc()->GetFileName();
    }

    EngineTest::RegistryHostDouble mHost;
    KCImageRegistry mRegistry{mHost};
};

TEST_F(ImageRegistry, FirstElementOfAnIdWinsAndUnreadableFilesAreNotRegistered) {
    mFolder.Write("gfx/first.png", "x");
    mFolder.Write("gfx/second.png", "x");
    const std::string longId(300, 'i');
    Load(
        "<root>"
        "<texture id='button' file='gfx\\first.png'/>"
        "<texture id='button' file='gfx\\second.png'/>"
        "<texture id='missing' file='gfx\\absent.png'/>"
        "<texture id='missing' file='GFX\\Second.png'/>"
        "<texture file='gfx\\first.png'/>"
        "<texture id='nofile'/>"
        "<texture id='escape' file='..\\outside.png'/>"
        "<texture id='" +
        longId +
        "' file='gfx\\first.png'/>"
        "<dialog id='dialog' file='gfx\\first.png'/>"
        "</root>");
    // Two elements share the id button, and the first is kept even though the second file exists
    // too. The later missing element names its file with different letter case and backslashes,
    // and it is still accepted.
    EXPECT_EQ(FileOf("button"), "gfx\\first.png");
    // A later element of an id whose file was missing still registers it.
    EXPECT_EQ(FileOf("missing"), "GFX\\Second.png");
    // An element with no file, a path that leaves the folder through "..", or a tag other than
    // texture registers nothing. An element with no id is skipped as well.
    EXPECT_EQ(FileOf("nofile"), "<none>");
    EXPECT_EQ(FileOf("escape"), "<none>");
    EXPECT_EQ(FileOf("dialog"), "<none>");
    // Ids are cut to their first 259 characters, so the 300-character id is found by its prefix.
    EXPECT_EQ(FileOf(longId.substr(0, 259)), "gfx\\first.png");
    // Exactly three ids remain: button, missing and the cut long id.
    EXPECT_EQ(mRegistry.GetCount(), 3u);
    // Registering loads nothing.
    EXPECT_EQ(mHost.Loads("gfx\\first.png"), 0);
}

TEST_F(ImageRegistry, TheFirstLockLoadsAndTheLastUnlockFrees) {
    mRegistry.Add("icon", "icon.png");
    mHost.SetPicture("icon.png", 4, 2, 0xFF102030u);

    // Getting handles loads nothing; only the first Lock does.
    KCImageHandle first = mRegistry.GetHandle("icon");
    KCImageHandle second = mRegistry.GetHandle("icon");
    EXPECT_EQ(mHost.Loads("icon.png"), 0);
    first.Lock();
    // A second Lock on the same handle adds nothing, so two handles give a count of 2 and a single
    // load.
    first.Lock();  // once per handle
    second.Lock();
    KCImageDesc& desc = *first.GetDesc();
    EXPECT_EQ(desc.GetLockCount(), 2);
    EXPECT_EQ(mHost.Loads("icon.png"), 1);
    EXPECT_EQ(desc.GetRect(), Zest::Rect(0, 0, 4, 2));

    first.Unlock();
    // The image stays loaded while second still holds its lock.
    EXPECT_EQ(mHost.LiveImages(), 1);
    EXPECT_NE(second.GetImage(), nullptr);
    second.Unlock();
    second.Unlock();  // a handle undoes only its own lock
    EXPECT_EQ(desc.GetLockCount(), 0);
    // The count reaching 0 frees the image and clears the description's image pointer.
    EXPECT_EQ(mHost.LiveImages(), 0);
    EXPECT_EQ(desc.GetImage(), nullptr);

    // Locking again reloads; GetImage locks on demand.
    EXPECT_NE(first.GetImage(), nullptr);
    EXPECT_TRUE(first.IsLocked());
    EXPECT_EQ(mHost.Loads("icon.png"), 2);
    // Reset drops the handle's lock along with its description, which frees the reloaded image.
    first.Reset();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(mHost.LiveImages(), 0);
}

TEST_F(ImageRegistry, CopiesStartUnlockedAndAssignmentTakesTheLockState) {
    mRegistry.Add("a", "a.png");
    mRegistry.Add("b", "b.png");
    mHost.SetPicture("a.png", 1, 1, 0xFFFFFFFFu);
    mHost.SetPicture("b.png", 1, 1, 0xFFFFFFFFu);
    KCImageDesc& a = *mRegistry.GetHandle("a").GetDesc();
    KCImageDesc& b = *mRegistry.GetHandle("b").GetDesc();

    KCImageHandle locked = mRegistry.GetHandle("a");
    locked.Lock();
    {
        const KCImageHandle copy(locked);
        // A copy points at the same description but holds no lock of its own.
        EXPECT_FALSE(copy.IsLocked());
        KCImageHandle assigned = mRegistry.GetHandle("b");
        assigned.Lock();
        assigned = locked;  // lets go of b, holds a
        EXPECT_TRUE(assigned.IsLocked());
        // a now holds two locks, from locked and assigned, while b's count has dropped to 0.
        EXPECT_EQ(a.GetLockCount(), 2);
        EXPECT_EQ(b.GetLockCount(), 0);
        assigned = assigned;
        // Self-assignment and reassignment to the same description keep the count at 2. The load
        // count of 1 shows the image was never freed and reloaded.
        assigned.Assign(locked);  // the same description never touches 0 in between
        EXPECT_EQ(a.GetLockCount(), 2);
        EXPECT_EQ(mHost.Loads("a.png"), 1);
        assigned = KCImageHandle();
        EXPECT_TRUE(assigned.IsEmpty());
        // An empty handle yields null without trying to load anything.
        EXPECT_EQ(assigned.GetImage(), nullptr);
        assigned = locked;
    }  // the destructor unlocks
    // Once copy and assigned leave scope, only locked's own lock remains.
    EXPECT_EQ(a.GetLockCount(), 1);
    // An unknown id gives an empty handle.
    EXPECT_TRUE(mRegistry.GetHandle("unknown").IsEmpty());
}

TEST_F(ImageRegistry, MovesCarryTheLockAndAGrowingVectorKeepsEveryLock) {
    mRegistry.Add("a", "a.png");
    mRegistry.Add("b", "b.png");
    mHost.SetPicture("a.png", 1, 1, 0xFFFFFFFFu);
    mHost.SetPicture("b.png", 1, 1, 0xFFFFFFFFu);
    KCImageDesc& a = *mRegistry.GetHandle("a").GetDesc();
    KCImageDesc& b = *mRegistry.GetHandle("b").GetDesc();

    std::vector<KCImageHandle> handles;
    for (int i = 0; i < 20; ++i) {
        // push_back makes the vector reallocate several times, and moving the handles across must
        // neither add nor drop locks, so 20 locks cost one load.
        handles.push_back(mRegistry.GetHandle("a"));
        handles.back().Lock();
    }
    EXPECT_EQ(a.GetLockCount(), 20);
    EXPECT_EQ(mHost.Loads("a.png"), 1);

    KCImageHandle moved(std::move(handles.front()));
    EXPECT_TRUE(moved.IsLocked());
    // The moved-from handle is left empty and unlocked, and the count does not change.
    EXPECT_TRUE(handles.front().IsEmpty());
    EXPECT_FALSE(handles.front().IsLocked());
    EXPECT_EQ(a.GetLockCount(), 20);

    KCImageHandle other = mRegistry.GetHandle("b");
    other.Lock();
    other = std::move(moved);  // lets go of b, holds a's lock
    EXPECT_EQ(b.GetLockCount(), 0);
    EXPECT_EQ(a.GetLockCount(), 20);
    other = std::move(handles.back());  // the same description: its count only drops by one
    EXPECT_EQ(a.GetLockCount(), 19);
    EXPECT_EQ(mHost.LiveImages(), 1);

    // Clearing releases the 18 locks still in the vector, and Reset releases the last one, held by
    // other. The single load shows the image stayed loaded until then.
    handles.clear();
    other.Reset();
    EXPECT_EQ(a.GetLockCount(), 0);
    EXPECT_EQ(mHost.LiveImages(), 0);
    EXPECT_EQ(mHost.Loads("a.png"), 1);
}

TEST_F(ImageRegistry, AnImageThatDoesNotDecodeKeepsItsCountAndWarns) {
    mRegistry.Add("broken", "gfx\\broken.png");
    KCImageHandle handle = mRegistry.GetHandle("broken");
    // GetImage locks on demand even when the image fails to decode: it returns null but keeps the
    // lock.
    EXPECT_EQ(handle.GetImage(), nullptr);
    KCImageDesc& desc = *handle.GetDesc();
    EXPECT_EQ(desc.GetLockCount(), 1);

    Zest::LogCapture log;
    // GetRect on a description without an image logs one warning naming the file and returns an
    // empty rect.
    EXPECT_EQ(desc.GetRect(), Zest::Rect());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"WARNING: Trying to call "
                                                    "KCImageDesc::GetRect() with empty image. "
                                                    "File: 'gfx\\broken.png'"});
}

TEST_F(ImageRegistry, LocksFromTwoThreadsKeepOneCount) {
    mRegistry.Add("shared", "shared.png");
    mHost.SetPicture("shared.png", 2, 2, 0xFF00FF00u);
    KCImageDesc& desc = *mRegistry.GetHandle("shared").GetDesc();
    KCImageHandle held = mRegistry.GetHandle("shared");
    // held keeps the count above 0 for the whole first round, so the image is loaded once and
    // never freed.
    held.Lock();

    // Each iteration locks a fresh handle. Odd iterations leave the unlock to the handle's
    // destructor, so every lock taken is given back.
    const auto churn = [&] {
        for (int i = 0; i < 2000; ++i) {
            KCImageHandle handle = mRegistry.GetHandle("shared");
            handle.Lock();
            if (i % 2 == 0) {
                handle.Unlock();
            }
        }
    };
    std::thread loader(churn);
    churn();
    loader.join();

    // Both threads gave back all their locks, so only held's lock remains.
    EXPECT_EQ(desc.GetLockCount(), 1);
    EXPECT_EQ(mHost.Loads("shared.png"), 1);
    EXPECT_NE(desc.GetImage(), nullptr);
    held.Unlock();
    EXPECT_EQ(mHost.LiveImages(), 0);

    // Without a standing lock the count keeps touching 0: loads race with the last unlocks.
    std::thread second(churn);
    churn();
    second.join();
    // When both threads finish, the count is back at 0 and no image is left loaded, however the
    // loads and frees interleaved.
    EXPECT_EQ(desc.GetLockCount(), 0);
    EXPECT_EQ(desc.GetImage(), nullptr);
    EXPECT_EQ(mHost.LiveImages(), 0);
}

}  // namespace
