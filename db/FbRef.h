#pragma once
#include <utility>

namespace db {

// Owns one reference to a Firebird interface (IMessageMetadata, IMetadataBuilder, IBlob …)
// and releases it when it goes, so no path — thrown or not — releases it twice or never.
// take() hands the reference on to a caller that keeps it.
template <typename T>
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
            m_p->release();
        m_p = p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace db
