// Harness: a send of any file, under the names a user may pick, with and without the
// CODE autoloader, over a link that stops taking bytes, has no room, refuses outright or
// is told to stop at any byte. However it ends, the send ends idle, and the bytes on the
// line are loader, made header and file up to the byte that did not go.
#include <memory>

#include "errors.h"
#include "fuzz_check.h"
#include "send.h"

namespace {

namespace fs = std::filesystem;

struct TName {
    const char* name;
    bool screenExtension;  // ".scr" in any case
};

constexpr TName kNames[] = {{"pic.scr", true}, {"PIC.SCR", true}, {"x.snp", false}, {"x", false}};

// What goes wrong, and at which byte of the line (or which question of the control).
enum class Trouble {
    kNone,
    kSlowBytes,  // every byte takes a few steps of the wait, but all go
    kNeverSent,  // the Spectrum stops taking bytes
    kNoRoom,     // the system never takes the byte
    kRefused,    // the system refuses the byte outright
    kStopped,    // the front end stops the send
    kPortWontOpen,
};
constexpr int kTroubles = 7;

// The first input byte: bits 0-1 the name, bit 2 the autoloader, bits 3-5 the trouble,
// bits 6-7 the file's size: as given, or cut or padded to 6912, 6911 or 6913 bytes.
constexpr std::size_t kSizes[] = {0, kScreenLength, kScreenLength - 1, kScreenLength + 1};

const Bytes kMadeScreenHeader{0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF};

class TFuzzLink : public ISerialLink {
  public:
    TFuzzLink(Trouble trouble, std::size_t at, std::uint8_t slowness)
        : trouble_(trouble), at_(at), slowness_(slowness) {}

    void Open(const TLineSettings&) override {
        if (trouble_ == Trouble::kPortWontOpen) throw TransferError("Unable to open com port");
        open_ = true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }

    bool HandOver(std::uint8_t byte, std::chrono::milliseconds) override {
        Require(open_, "bytes go only to an open port");
        Require(!pending_, "a byte is handed over once, and only after the one before has gone");
        if (Troubled(Trouble::kRefused)) throw TransferError("WriteFile function failed");
        if (Troubled(Trouble::kNoRoom)) return false;
        pending_ = true;
        byte_ = byte;
        stepsLeft_ = trouble_ == Trouble::kSlowBytes ? (slowness_ + sent.size()) % 5 : 0;
        return true;
    }
    bool AwaitSent(std::chrono::milliseconds) override {
        Require(pending_, "the send waits only for a byte it handed over");
        if (Troubled(Trouble::kNeverSent)) return false;
        if (stepsLeft_ > 0) {
            --stepsLeft_;
            return false;
        }
        sent.push_back(byte_);
        pending_ = false;
        return true;
    }
    void DiscardUnsent() override { pending_ = false; }
    std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
    bool AwaitInput(std::chrono::milliseconds) override { return false; }
    void SetSpeed(int, int) override {}

    Bytes sent;

  private:
    bool Troubled(Trouble trouble) const { return trouble_ == trouble && sent.size() == at_; }

    Trouble trouble_;
    std::size_t at_;
    std::uint8_t slowness_;
    bool open_ = false;
    bool pending_ = false;
    std::uint8_t byte_ = 0;
    std::size_t stepsLeft_ = 0;
};

// Stops the send at the given question, or, as a user would, after a wait without a time
// limit (the block behind the loader) has gone on far past any byte's time-out.
class TFuzzControl : public ISendControl {
  public:
    TFuzzControl(std::size_t stopAt, const Bytes& sent) : questionsLeft_(stopAt), sent_(sent) {}
    bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }
    bool KeepGoing() override {
        if (sent_.size() != sentBefore_) {
            sentBefore_ = sent_.size();
            questionsWithoutByte_ = 0;
        }
        if (questionsLeft_ == 0 || ++questionsWithoutByte_ > kPatience) return false;
        --questionsLeft_;
        return true;
    }

    static constexpr std::size_t kPatience = 1000;

  private:
    std::size_t questionsLeft_;
    const Bytes& sent_;
    std::size_t sentBefore_ = 0;
    std::size_t questionsWithoutByte_ = 0;
};

struct TRig {
    TCheckingView view;
    TFixedClock clock;
    TActivityLog log;
    TTransferState state;
    TFuzzLink link;
    TFuzzControl control;
    TTransferContext context{state, log, link, {}};

    TRig(Trouble trouble, std::size_t at, std::uint8_t slowness)
        : log(view, clock),
          link(trouble, at, slowness),
          control(trouble == Trouble::kStopped ? at : SIZE_MAX, link.sent) {}
};

bool Logged(const TRecordingView& view, const std::string& start) {
    for (const std::string& message : view.Messages()) {
        if (message.rfind(start, 0) == 0) return true;
    }
    return false;
}

// What a file's first bytes must be for LOAD *"b" to take it: a type up to 3 and a
// length that matches the bytes after the header.
bool StartsWithBlockHeader(const Bytes& file) {
    return file.size() >= TBlockHeader::kSize && file[0] <= 3 &&
           file[1] + 256u * file[2] == file.size() - TBlockHeader::kSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFuzzFolder folder;
    const fs::path& saved = folder.Fresh();
    TFuzzInput input(data, size);
    const std::uint8_t control = input.TakeByte();
    const std::size_t at = input.TakeByte() + 256u * input.TakeByte();
    const std::uint8_t slowness = input.TakeByte();
    Bytes file = input.TakeRest();
    const TName& name = kNames[control & 3];
    const bool autoload = (control & 4) != 0;
    const auto trouble = static_cast<Trouble>(((control >> 3) & 7) % kTroubles);
    if (const std::size_t wanted = kSizes[control >> 6]; wanted != 0) file.resize(wanted, 0xA5);

    const std::string path = (saved / name.name).string();
    WriteBytes(path, file);
    const TFolderContents before = DescribeFolder(saved);

    // The line should carry the loader, the made header and the file, in that order.
    const bool screen = name.screenExtension && file.size() == kScreenLength;
    Bytes line;
    const bool loader = autoload && (screen || (!file.empty() && file[0] == 3));
    if (loader) line.insert(line.end(), CodeAutoloader.begin(), CodeAutoloader.end());
    if (screen) line.insert(line.end(), kMadeScreenHeader.begin(), kMadeScreenHeader.end());
    line.insert(line.end(), file.begin(), file.end());

    auto rig = std::make_unique<TRig>(trouble, at, slowness);
    bool refused = false;
    try {
        SendFile(rig->context, {"ttyFUZZ", 19200, 8192}, path, autoload, rig->control);
    } catch (const TransferError&) {
        refused = true;
    }
    Require(!rig->state.sending && !rig->link.IsOpen() && !rig->state.transferFile.IsOpen(),
            "the send ends idle: flag clear, port closed, file closed");
    Require(DescribeFolder(saved) == before, "a send changes nothing in the folder");
    const Bytes& sent = rig->link.sent;
    Require(sent.size() <= line.size() && std::equal(sent.begin(), sent.end(), line.begin()),
            "the bytes sent are the loader, the made header and the file, in order");

    const bool completed = Logged(rig->view, "Transfer completed (");
    switch (trouble) {
        case Trouble::kNone:
        case Trouble::kSlowBytes:
            Require(completed && sent == line, "an untroubled send sends everything");
            break;
        case Trouble::kNeverSent:
        case Trouble::kNoRoom:
        case Trouble::kRefused: {
            const bool hit = at < line.size();
            Require(completed != hit && sent.size() == std::min(at, line.size()),
                    "a send ends at the byte that did not go, and only there");
            Require(refused == (hit && trouble == Trouble::kRefused),
                    "only a refused byte ends the send with an error");
            // The block behind the loader may start as late as the Spectrum likes.
            const bool patient = loader && at == CodeAutoloader.size() && !refused;
            if (hit && patient) {
                Require(rig->view.Messages().back() == "Transfer cancelled",
                        "the block behind the loader waits until the user stops it");
            } else if (hit && !refused) {
                const auto messages = rig->view.Messages();
                Require(messages.size() >= 2 && messages[messages.size() - 2] == "Transfer Error" &&
                            messages.back().rfind("The Spectrum took ", 0) == 0,
                        "a byte not taken ends the send with Transfer Error and why");
            }
            break;
        }
        case Trouble::kStopped:
            Require(completed != Logged(rig->view, "Transfer cancelled"),
                    "a send either completes or is cancelled");
            Require(!completed || sent == line, "a completed send sends everything");
            break;
        case Trouble::kPortWontOpen:
            Require(refused && sent.empty(), "a port that will not open sends nothing");
            break;
    }
    if (trouble != Trouble::kPortWontOpen && !screen) {
        Require(Logged(rig->view, "The file does not start with a block header: ") !=
                    StartsWithBlockHeader(file),
                "a file without a block header is named so before it goes, and only then");
    }
    folder.RequireNothingBesideSaved();
    return 0;
}
