/*
 * Tests the port selector of a shown form fixture. Opening the popup reads the port list again
 * from the fixture's listedPorts, and the chosen port is kept while it is still listed. Each
 * item's tooltip shows the system's details. In the closed selector, the chosen name must fit
 * whole by using a smaller font, and names too long even then must still look different from one
 * another.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "form_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Each port gets two detail lines, a device path and a fixed driver line; the tooltip joins them
// with a newline.
std::vector<TListedPort> Listed(const Names& names) {
    std::vector<TListedPort> ports;
    for (const std::string& name : names) ports.push_back({name, {"/dev/" + name, "driver: x"}});
    return ports;
}

Names Items(const QComboBox* combo) {
    Names items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

TEST(PortSelectorTest, OpeningTheListReadsItAgainAndKeepsTheChosenPortWhileItIsThere) {
    const struct {
        Names before;
        std::string chosen;
        Names after;
        std::string chosenAfter;
    } cases[] = {
        {{"ttyUSB0", "ttyUSB1"}, "ttyUSB1", {"ttyACM0", "ttyUSB0", "ttyUSB1"}, "ttyUSB1"},
        {{"ttyUSB0", "ttyUSB1"}, "ttyUSB1", {"ttyUSB0"}, "ttyUSB0"},
        {{"ttyUSB0"}, "ttyUSB0", {}, ""},
        {{}, "", {"ttyUSB0"}, "ttyUSB0"},
    };
    // Each case builds its own fixture, so the lists of one case never reach the next.
    for (const auto& c : cases) {
        TFormFixture f(c.before);
        f.ShowActive();
        auto* ports = f.Find<QComboBox>("CmbComPort");
        // An empty chosen name gives findText -1, which leaves nothing selected in the empty list.
        ports->setCurrentIndex(ports->findText(QString::fromStdString(c.chosen)));
        // The new list takes effect only when the popup opens, which reads the ports again.
        f.listedPorts = Listed(c.after);
        ports->showPopup();
        EXPECT_EQ(Items(ports), c.after) << c.chosen;
        EXPECT_EQ(ports->currentText().toStdString(), c.chosenAfter) << c.chosen;
        ports->hidePopup();
    }
}

TEST(PortSelectorTest, PointingAtAPortShowsWhatTheSystemKnowsOfIt) {
    TFormFixture f({"ttyUSB0"});
    f.listedPorts = Listed({"ttyUSB0", "ttyUSB1"});
    auto* ports = f.Find<QComboBox>("CmbComPort");
    // The popup is opened once so that the second port is read and its tooltip data is set.
    ports->showPopup();
    ports->hidePopup();
    EXPECT_EQ(ports->itemData(1, Qt::ToolTipRole).toString(), "/dev/ttyUSB1\ndriver: x");
    EXPECT_EQ(ports->toolTip(), "/dev/ttyUSB0\ndriver: x");
    ports->setCurrentIndex(1);
    EXPECT_EQ(ports->toolTip(), "/dev/ttyUSB1\ndriver: x") << "the closed list names its port";
}

// Two adapters, or a null-modem pair, differ only at the end of their names: the closed list
// shows each chosen name whole, smaller where it must be, and the short ones as designed.
TEST(PortSelectorTest, TheClosedListShowsTheWholeNameOfTheChosenPort) {
    const Names names = {"ttyS0",   "ttyUSB0",  "ttyUSB12", "tty0NCa",
                         "tty0NCb", "tty0NCvs", "ttyVSPEC", "ttyACM0"};
    TFormFixture f(names);
    f.ShowActive();
    auto* ports = f.Find<QComboBox>("CmbComPort");
    ports->showPopup();
    ports->hidePopup();
    const int designed = ports->view()->font().pixelSize();
    for (int i = 0; i < ports->count(); ++i) {
        ports->setCurrentIndex(i);
        QStyleOptionComboBox option;
        option.initFrom(ports);
        // room is the width the style gives to the text area of the closed selector at its current
        // size.
        option.rect = ports->rect();
        const int room =
            ports->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ports)
                .width();
        const QString name = ports->currentText();
        // The chosen name, drawn in the selector's current font, must fit within that room and be
        // at least 9 pixels high.
        EXPECT_LE(QFontMetrics(ports->font()).horizontalAdvance(name), room) << name.toStdString();
        EXPECT_GE(ports->font().pixelSize(), 9) << name.toStdString();
        // The shortest name keeps the designed size, so the font is made smaller only when a name
        // needs it.
        if (name == "ttyS0") {
            EXPECT_EQ(ports->font().pixelSize(), designed);
        }
    }
    EXPECT_EQ(ports->view()->font().pixelSize(), designed) << "the open list as designed";
}

// Names too long even for the smallest font lose letters from their middle, so that two
// that differ only at the end still look different when closed.
TEST(PortSelectorTest, NamesTooLongForTheClosedListKeepTheirEnds) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"tty00NEW1", "tty00NEW2"},
        {"ttyUSB-serial-adapter-0001", "ttyUSB-serial-adapter-0002"},
    };
    for (const auto& [first, second] : pairs) {
        TFormFixture f({first, second});
        f.ShowActive();
        auto* ports = f.Find<QComboBox>("CmbComPort");
        ports->setCurrentIndex(0);
        // Each closed selector is grabbed as an image; if the middle letters were not dropped, two
        // names that differ only at the end would give identical pictures.
        const QImage firstShown = ports->grab().toImage();
        ports->setCurrentIndex(1);
        const QImage secondShown = ports->grab().toImage();
        EXPECT_NE(firstShown, secondShown) << first << " and " << second << " look alike";
    }
}

}  // namespace
