// faulty_table_files.h - table files that fail on demand, for the tests of
// the table layer's failure paths (tables/table_files.h).
//
//   FaultyTableFiles files;
//   ScopedTableFiles use(files);
//   files.failWhen = [](TableOp op, long long at) { return op == TableOp::Write && at == 0; };
//   ... the table layer at work ...
//   files.count(TableOp::Write)     operations asked for so far, failed ones too
//
// Every operation goes to the system's files unless failWhen says it fails.
// `at` is the offset sought for Seek, the new length for Truncate, the
// handle's position for Read and Write (so a header write is a Write at 0; a
// ReadFresh counts as a Read at its offset), -1 for the others. A failing
// operation does nothing: a Read reads no byte, a Write writes none, an open
// opens nothing, so the file stays as it was. A Create asks for a Create,
// then for a Write at 0 (the bytes the new file is born with): either one
// failing makes no file.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tables/table_files.h"

enum class TableOp {
    Open,
    Create,
    OpenRead,
    CreateTemp,
    Rename,
    Remove,
    Seek,
    Read,
    Write,
    Size,
    Identity,
    Truncate,
    Sync
};

class FaultyTableFiles : public TableFiles {
  public:
    std::function<bool(TableOp, long long)> failWhen = [](TableOp, long long) { return false; };

    // count - how many operations of this kind were asked for
    int count(TableOp op) const {
        auto it = counts_.find(op);
        return it == counts_.end() ? 0 : it->second;
    }

    TableHandlePtr Open(const char* path) override { return wrap(TableOp::Open, system_.Open(path)); }
    bool Create(const char* path, const void* data, std::size_t len) override {
        if (fails(TableOp::Create, -1) || fails(TableOp::Write, 0)) return false;
        return system_.Create(path, data, len);
    }
    TableHandlePtr OpenRead(const char* path) override {
        return wrap(TableOp::OpenRead, system_.OpenRead(path));
    }
    TableHandlePtr CreateTemp(const std::string& path, std::string& name) override {
        if (fails(TableOp::CreateTemp, -1)) return nullptr;
        TableHandlePtr h = system_.CreateTemp(path, name);
        return h ? std::make_unique<Handle>(*this, std::move(h)) : nullptr;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !fails(TableOp::Rename, -1) && system_.Rename(from, to);
    }
    bool Remove(const std::string& path) override {
        return !fails(TableOp::Remove, -1) && system_.Remove(path);
    }

  private:
    // Handle - a system handle whose operations may fail
    class Handle : public TableHandle {
      public:
        Handle(FaultyTableFiles& files, TableHandlePtr inner) : files_(files), inner_(std::move(inner)) {}
        bool Seek(long long offset) override {
            if (files_.fails(TableOp::Seek, offset) || !inner_->Seek(offset)) return false;
            pos_ = offset;
            return true;
        }
        std::size_t Read(void* buf, std::size_t len) override {
            if (files_.fails(TableOp::Read, pos_)) return 0;
            std::size_t n = inner_->Read(buf, len);
            pos_ += static_cast<long long>(n);
            return n;
        }
        // ReadFresh - a Read at offset to the faults (the table layer seeks
        // there first, and that Seek is asked of the faults on its own), then
        // the file itself
        std::size_t ReadFresh(long long offset, void* buf, std::size_t len) override {
            pos_ = offset;
            if (files_.fails(TableOp::Read, pos_)) return 0;
            std::size_t n = inner_->ReadFresh(offset, buf, len);
            pos_ += static_cast<long long>(n);
            return n;
        }
        bool Write(const void* buf, std::size_t len) override {
            if (files_.fails(TableOp::Write, pos_) || !inner_->Write(buf, len)) return false;
            pos_ += static_cast<long long>(len);
            return true;
        }
        long long Size() override { return files_.fails(TableOp::Size, -1) ? -1 : inner_->Size(); }
        bool Truncate(long long length) override {
            return !files_.fails(TableOp::Truncate, length) && inner_->Truncate(length);
        }
        bool Identity(FileIdentity& id) override {
            return !files_.fails(TableOp::Identity, -1) && inner_->Identity(id);
        }
        bool Sync() override { return !files_.fails(TableOp::Sync, -1) && inner_->Sync(); }

      private:
        FaultyTableFiles& files_;
        TableHandlePtr inner_;
        long long pos_ = 0;
    };

    // fails - count the operation and ask failWhen; a failure leaves errno EIO
    bool fails(TableOp op, long long at) {
        ++counts_[op];
        if (!failWhen(op, at)) return false;
        errno = EIO;
        return true;
    }

    // wrap - the system's handle behind a faulty one, unless the open itself fails
    TableHandlePtr wrap(TableOp op, TableHandlePtr h) {
        if (fails(op, -1)) return nullptr;
        return h ? std::make_unique<Handle>(*this, std::move(h)) : nullptr;
    }

    SystemTableFiles system_;
    std::map<TableOp, int> counts_;
};
