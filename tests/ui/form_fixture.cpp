/*
 * Implements the UI fixture's helpers: a serial link the window's transfer thread and the test
 * thread can share, a hook that halts a send at a chosen byte, and calls that feed bytes and wait
 * for the transfer. One mutex guards the fake link's state; Deliver appends bytes and wakes
 * AwaitInput, which marks itself waiting for as long as it blocks. Settle polls, while running the
 * window's events, until the transfer has ended or waits with nothing left undelivered. Receive
 * alternates Deliver and Settle so each piece is taken before the next arrives.
 */
#include "form_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <stdexcept>

#include "byte_streams.h"

bool TFormLink::HandOver(std::uint8_t byte, std::chrono::milliseconds limit) {
    // The hook runs before the lock is taken, so a TWriteHold blocking here does not hold the
    // link's mutex and the test can still deliver and poll.
    if (onWrite) onWrite();
    const std::lock_guard lock(mutex_);
    return TFakeLink::HandOver(byte, limit);
}

std::size_t TFormLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    const std::lock_guard lock(mutex_);
    return TFakeLink::Read(buffer, maxCount);
}

bool TFormLink::AwaitInput(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Set under the lock, and wait_for releases the lock while blocked, so WaitingWithNothingLeft
    // can see the flag from the test thread.
    waiting_ = true;
    // Wakes early once the base link, asked with a zero limit, reports input; after a timeout the
    // same zero-limit answer is returned.
    arrived_.wait_for(lock, limit, [this] { return TFakeLink::AwaitInput({}); });
    waiting_ = false;
    return TFakeLink::AwaitInput({});
}

void TFormLink::Deliver(const std::vector<std::uint8_t>& bytes) {
    {
        const std::lock_guard lock(mutex_);
        TFakeLink::Deliver(bytes);
    }
    // Notified after the lock is released, so the woken waiter can take the mutex at once.
    arrived_.notify_all();
}

bool TFormLink::WaitingWithNothingLeft() {
    const std::lock_guard lock(mutex_);
    return waiting_ && !TFakeLink::AwaitInput({});
}

TFormFixture::TFormFixture(const std::vector<std::string>& ports, TConversions conversions) {
    // Each port's detail is its device path, e.g. "ttyUSB0" gives "/dev/ttyUSB0".
    for (const std::string& port : ports) listedPorts.push_back({port, {"/dev/" + port}});
    // The port list callback reads listedPorts at each call, so a test may change that list after
    // construction.
    form = std::make_unique<TFormMain>(
        state, link, [this] { return listedPorts; }, std::move(conversions), clock, dialogs, boxes);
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

TWriteHold::TWriteHold(TFormLink& link, int atWrite) : link_(link) {
    // Counts every write with a zero-based index; only the write whose index equals atWrite
    // blocks, e.g. atWrite 0 holds the first byte.
    link_.onWrite = [this, atWrite] {
        std::unique_lock lock(mutex_);
        if (writes_++ != atWrite) return;
        held_ = true;
        changed_.notify_all();
        // If Release came before the held write, released_ is already true and the wait returns at
        // once.
        changed_.wait(lock, [this] { return released_; });
    };
}

TWriteHold::~TWriteHold() {
    // Released first, so a transfer thread still held is not left blocked when the hook is
    // removed.
    Release();
    link_.onWrite = nullptr;
}

bool TWriteHold::WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    // With a predicate, wait_for returns the predicate's value at the end, so false means 30 s
    // passed without a hold.
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; });
}

void TWriteHold::Release() {
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void TFormFixture::Settle() {
    // qWaitFor runs the event loop while polling, for up to 30000 ms.
    if (!QTest::qWaitFor(
            [this] { return !form->TransferRunning() || link.WaitingWithNothingLeft(); }, 30000)) {
        throw std::runtime_error("the transfer neither waits nor ends");
    }
    // What the transfer showed before it came to wait is queued for the window.
    QCoreApplication::sendPostedEvents();
}

void TFormFixture::WaitForTransferEnd() {
    if (!QTest::qWaitFor([this] { return !form->TransferRunning(); }, 60000)) {
        throw std::runtime_error("the transfer did not end");
    }
}

void TFormFixture::Receive(const std::vector<std::uint8_t>& stream, std::size_t chunk) {
    for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
        // The last piece may be shorter: a 2500-byte stream with chunk 1000 goes as 1000, 1000 and
        // 500.
        const std::size_t size = std::min(chunk, stream.size() - offset);
        link.Deliver({stream.begin() + static_cast<std::ptrdiff_t>(offset),
                      stream.begin() + static_cast<std::ptrdiff_t>(offset + size)});
        Settle();
    }
}

Bytes CodeStream(std::uint16_t start, std::uint16_t length) {
    return BlockStream(3, start, 0xFFFF, 0xFFFF, PatternBytes(length, 7, 1));
}
