#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The file a transfer writes or reads one byte at a time. Writes are unbuffered, so every
// received byte is with the operating system as soon as it is handled. Every failure
// throws a TransferError naming the file.
class TTransferFile {
  public:
    TTransferFile() = default;
    TTransferFile(const TTransferFile&) = delete;
    TTransferFile& operator=(const TTransferFile&) = delete;
    ~TTransferFile();

    // Opens the file to receive into, creating it if need be, but leaves an existing file's
    // content alone until the first byte is written, which empties it. Closed before any
    // byte came, the folder is as it was: a file this call created is removed again.
    void OpenForReceiving(const std::string& path);
    void OpenForReading(const std::string& path);  // read-only access is enough
    bool IsOpen() const { return file_ != nullptr; }

    void WriteByte(std::uint8_t byte);
    bool AtEnd();
    std::uint8_t ReadByte();
    std::int64_t Size();

    void Close();    // reports a failed close
    void Discard();  // closes quietly; used only while another error is already on its way

  private:
    void Adopt(std::FILE* file, const std::string& path);
    void EmptyBeforeFirstByte();
    std::FILE* Release();  // forgets the file, removing it if it was created for nothing

    std::FILE* file_ = nullptr;
    std::string path_;
    bool untouched_ = false;  // opened to receive, and no byte written yet
    bool created_ = false;    // the file did not exist before OpenForReceiving
};
