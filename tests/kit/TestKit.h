#pragma once

// Shared helpers of the test programs.
namespace qinghe::testkit {
}
