#include "form_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <stdexcept>

#include "byte_streams.h"

bool TFormLink::HandOver(std::uint8_t byte, std::chrono::milliseconds limit) {
    if (onWrite) onWrite();
    return TFakeLink::HandOver(byte, limit);
}

TFormFixture::TFormFixture(const std::vector<std::string>& ports, TConversions conversions) {
    form = std::make_unique<TFormMain>(state, link, ports, std::move(conversions), clock, dialogs,
                                       boxes);
}

void TFormFixture::ShowActive() {
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) throw std::runtime_error("window not active");
}

std::vector<QString> TFormFixture::LogLines() const {
    std::vector<QString> lines;
    const auto* list = Find<QListWidget>("ListBox1");
    for (int row = 0; row < list->count(); ++row) lines.push_back(list->item(row)->text());
    return lines;
}

std::vector<std::string> TFormFixture::LogMessages() const {
    std::vector<std::string> messages;
    for (const QString& line : LogLines()) messages.push_back(LogLineMessage(line.toStdString()));
    return messages;
}

QString TFormFixture::Percent() const {
    return Find<QLabel>("LblPerCent")->text();
}

Bytes CodeStream(std::uint16_t start, std::uint16_t length) {
    return BlockStream(3, start, 0xFFFF, 0xFFFF, PatternBytes(length, 7, 1));
}
