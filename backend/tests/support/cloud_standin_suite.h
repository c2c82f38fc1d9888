// A GoogleTest fixture base for tests against the cloud stand-in (see support/standin_suite.h):
// each test starts with no fault rules and trusts the stand-in's test CA.
#pragma once

#include "support/cloud_standin.h"
#include "support/standin_suite.h"

namespace tessary::testing {

using CloudStandInSuite = StandInSuite<CloudStandIn>;

}  // namespace tessary::testing
