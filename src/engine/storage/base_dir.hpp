// The four base directories a file name is relative to, apart from storage.hpp so that the
// many headers that only name where a file lives need not see Storage itself.
#pragma once

namespace engine {

enum class BaseDir { Resource, Documents, ApplicationSupport, Temporary };

}  // namespace engine
