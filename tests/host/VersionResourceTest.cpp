// The DLL's version resource, read the way Explorer reads it for the file's
// properties: through version.dll.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(KMATRIX_LIBRARY_PATH, &ignored);
        ASSERT_NE(size, 0u) << KMATRIX_LIBRARY_PATH << " has no version resource, error " << GetLastError();
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(KMATRIX_LIBRARY_PATH, 0, size, data_.data()));
    }

    // Looks up one string in the table for language 0409 and code page 04B0; a string stored under
    // another pair is not found.
    std::string Text(const char* name) {
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        // A missing entry becomes "(none)", so the caller's comparison fails with readable text
        // and no null pointer is read.
        if (!VerQueryValueA(data_.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return "(none)";
        return std::string(value);
    }

    // Holds the whole resource block; VerQueryValueA returns pointers into it, so it must stay
    // unchanged while they are in use.
    std::vector<char> data_;
};

TEST_F(VersionResource, FixedVersionsAreTheProjectVersion) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, high part first: version 1.2.3 gives ms 0x00010002 and ls
    // 0x00030000, so the fourth part must be 0.
    const DWORD ms = (KMATRIX_VERSION_MAJOR << 16) | KMATRIX_VERSION_MINOR;
    const DWORD ls = KMATRIX_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, DetailsNameTheLibraryAndItsVersion) {
    EXPECT_EQ(Text("FileVersion"), KMATRIX_VERSION);
    EXPECT_EQ(Text("ProductVersion"), KMATRIX_VERSION);
    EXPECT_EQ(Text("ProductName"), "KMatrix");
    EXPECT_EQ(Text("OriginalFilename"), "KMatrix_DLL.dll");
    // The search is case-sensitive: a description with only "Matrix" would fail.
    EXPECT_NE(Text("FileDescription").find("matrix"), std::string::npos) << Text("FileDescription");
}

}  // namespace
