#pragma once
#include <utility>

namespace db {

// How a holder lets go of its interface: reference-counted interfaces (IAttachment,
// ITransaction, IStatement, IMessageMetadata, IBlob …) are released; parameter-block builders
// (IXpbBuilder) are disposed.
struct FbRelease {
    template <typename T>
    static void drop(T* p) { p->release(); }
};
struct FbDispose {
    template <typename T>
    static void drop(T* p) { p->dispose(); }
};

// Owns one reference to a Firebird interface and lets go of it when it goes, so no path —
// thrown or not — releases it twice or never. take() hands the reference on to a caller that
// keeps it.
template <typename T, typename Drop = FbRelease>
class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* p) : m_p(p) {}
    ~FbRef() { reset(); }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;
    FbRef(FbRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    FbRef& operator=(FbRef&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* take() { return std::exchange(m_p, nullptr); }
    void reset(T* p = nullptr) {
        if (m_p)
            Drop::drop(m_p);
        m_p = p;
    }
    // Runs a call that ends the object (commit, rollback, detach, close, cancel, free, drop):
    // the engine releases the object when such a call succeeds, so the holder lets go of it
    // then; when the call throws, the holder still owns the reference and releases it as usual.
    template <typename Call>
    void finish(Call&& call) {
        if (!m_p)
            return;
        call(m_p);
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// A parameter-block builder (IXpbBuilder), disposed when it goes.
template <typename T>
using FbBuilder = FbRef<T, FbDispose>;

}  // namespace db
