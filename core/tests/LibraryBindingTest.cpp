#include <gtest/gtest.h>

#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"

using namespace veltrosan;

namespace {

// A program that names a library's static object directly gets its own copy
// of it when it is loaded; the library must then use that copy too, or there
// are two singletons and the library's code never sees what the program set.
TEST(LibraryBinding, StaticObjectsNamedByTheProgramAreTheLibrarysOwn)
{
    // The default pool, which the library points at while it loads.
    EXPECT_EQ(&VTDataManagerPool::m_instance, VTDataManagerPool::GetInstance());

    // Set here through inline members, read back by the library's forwarder.
    VTLog& log = VTLog::m_instance;
    const int level = log.GetLevel();
    const LogMode mode = log.GetMode();
    log.SetMode(kLogModeText);
    log.SetLevel(7);
    EXPECT_TRUE(AllowLogging(7, kLogModeText));
    log.SetLevel(6);
    EXPECT_FALSE(AllowLogging(7, kLogModeText));
    log.SetLevel(level);
    log.SetMode(mode);
}

}  // namespace
