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

    void CreateForWriting(const std::string& path);  // truncates an existing file
    void OpenForReading(const std::string& path);    // read-only access is enough
    bool IsOpen() const { return file_ != nullptr; }

    void WriteByte(std::uint8_t byte);
    bool AtEnd();
    std::uint8_t ReadByte();
    std::int64_t Size();

    void Close();    // reports a failed close
    void Discard();  // closes quietly; used only while another error is already on its way

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
};
