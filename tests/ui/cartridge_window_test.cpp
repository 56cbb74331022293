// Get File into an .mdr: the question for the drive, the reader sent, the batches taken with
// the window live, the image written and reported; Put File refuses a cartridge image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "cartridge_builders.h"
#include "form_fixture.h"
#include "reader_run.h"
#include "spectrum/cartridge_reader.h"
#include "temp_dir.h"

namespace {

namespace reader = spectrum::cartridge_reader;

// A 30-sector cartridge holding one file, a 6912-byte screen named pic.
TCartridgeImage SmallCartridge() {
    TCartridgeImage cartridge = FormattedCartridge("window", 30, true);
    PutFile(cartridge, "pic", SavedFileBytes(3, 16384, 0xFFFF, 0xFFFF, PatternBytes(6912, 3, 1)),
            true);
    return cartridge;
}

// What the reader in drive sends about the cartridge, run ahead on a Z80.
std::vector<std::uint8_t> ReaderOutput(const TCartridgeImage& cartridge, int drive) {
    TReaderRun run(cartridge);
    // The drive number is poked into the reader's memory before the run, as it is in the copy the
    // window sends.
    run.machine.memory[reader::kDrive] = static_cast<std::uint8_t>(drive);
    EXPECT_TRUE(run.Run(600ULL * 3'500'000));
    return run.sent;
}

class CartridgeWindowTest : public ::testing::Test {
  protected:
    CartridgeWindowTest() { f.ShowActive(); }

    void GetFile(const std::string& path, std::optional<int> drive) {
        f.dialogs.saveAnswers.push_back(path);
        f.dialogs.driveAnswers.push_back(drive);
        QTest::mouseClick(f.Find<QWidget>("CmdGetFile"), Qt::LeftButton);
    }

    bool Logged(const std::string& message) const {
        const std::vector<std::string> messages = f.LogMessages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    TTempDir dir;
    TFormFixture f;
    TCartridgeImage cartridge = SmallCartridge();
};

TEST_F(CartridgeWindowTest, GetFileReadsTheCartridgeInTheDriveAskedFor) {
    // The fake link gets the reader's reply beforehand; the hold then stops writes so the window
    // can be checked while the read is under way.
    f.link.Deliver(ReaderOutput(cartridge, 2));
    TWriteHold hold(f.link);
    GetFile(dir.Path("window.mdr"), 2);
    ASSERT_TRUE(hold.WaitUntilHeld());
    auto* progress = f.form->findChild<QWidget*>("SendProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Reading a cartridge");
    EXPECT_FALSE(f.Find<QWidget>("CmdGetFile")->isEnabled());
    f.form->CmdGetFileClick();  // refused while the read runs
    hold.Release();
    f.WaitForTransferEnd();
    EXPECT_EQ(f.dialogs.saveAsked, 1);
    // The loader, then the reader for drive 2.
    const std::size_t readerAt = f.link.written.size() - reader::kCode.size();
    // The byte nine before the reader, the start of its header, must be 3.
    EXPECT_EQ(f.link.written[readerAt - 9], 3);
    // kDrive minus kStart is the drive byte's offset within the reader code.
    EXPECT_EQ(f.link.written[readerAt + reader::kDrive - reader::kStart], 2);
    const TCartridgeImage image = ReadCartridgeImage(dir.Path("window.mdr"));
    ASSERT_EQ(image.sectors.size(), 30u);
    for (std::size_t s = 0; s < 30; ++s) {
        EXPECT_EQ(image.sectors[s].bytes, cartridge.sectors[s].bytes) << s;
    }
    // The 30 sectors hold the one file and leave 16 free.
    EXPECT_TRUE(Logged("Cartridge \"window\": 30 sectors, 16 free"));
    EXPECT_TRUE(Logged("  pic: screen, 6912 bytes"));
    EXPECT_EQ(f.form->findChild<QWidget*>("SendProgress"), nullptr);
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_FALSE(f.link.open);
}

TEST_F(CartridgeWindowTest, NoDriveChosenReadsNothingAndPutFileRefusesAnImage) {
    // With no drive chosen, the link is never opened and nothing is logged.
    GetFile(dir.Path("window.mdr"), std::nullopt);
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_TRUE(f.LogLines().empty());

    WriteCartridgeImage(cartridge, dir.Path("window.mdr"));
    f.dialogs.openAnswers.push_back(dir.Path("window.mdr"));
    QTest::mouseClick(f.Find<QWidget>("CmdPutFile"), Qt::LeftButton);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    // An .mdr chosen for Put File is refused before any link opens.
    EXPECT_TRUE(f.boxes.shown[0].text.startsWith("A cartridge image cannot be sent"))
        << f.boxes.shown[0].text.toStdString();
    EXPECT_EQ(f.link.opens, 0);
}

}  // namespace
