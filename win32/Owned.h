// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <unknwn.h>

#include <utility>

namespace ipblocks::win32 {

// The sole owner of a handle that `Free` gives back. Given another, it frees
// the old one only once the new one is in place, so that whatever was handed
// the new one never holds a freed one meanwhile.
template <class Handle, void (*Free)(Handle)>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    void reset(Handle handle = nullptr) {
        if (Handle old = std::exchange(handle_, handle)) Free(old);
    }
    [[nodiscard]] Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_ = nullptr;
};

inline void FreeFont(HFONT font) {
    DeleteObject(font);
}
inline void FreeBitmap(HBITMAP bitmap) {
    DeleteObject(bitmap);
}
inline void FreeImageList(HIMAGELIST list) {
    ImageList_Destroy(list);
}
inline void FreeIcon(HICON icon) {
    DestroyIcon(icon);
}

using OwnedFont = Owned<HFONT, &FreeFont>;
using OwnedBitmap = Owned<HBITMAP, &FreeBitmap>;
using OwnedImageList = Owned<HIMAGELIST, &FreeImageList>;
using OwnedIcon = Owned<HICON, &FreeIcon>;

// A COM interface pointer holding one reference of its own.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(Interface* pointer) {
        ComPtr owned;
        owned.pointer_ = pointer;
        return owned;
    }
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    void reset() {
        if (Interface* old = std::exchange(pointer_, nullptr)) old->Release();
    }
    // Where a call that hands out a reference puts it.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    [[nodiscard]] Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // The object's interface `id`, empty when it has none.
    template <class Other>
    [[nodiscard]] ComPtr<Other> As(REFIID id) const {
        ComPtr<Other> other;
        if (pointer_) pointer_->QueryInterface(id, other.put());
        return other;
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace ipblocks::win32
