#include "kit/TestInstallation.h"

#include "admin/Installation.h"

namespace qinghe::testkit {

TestInstallation::TestInstallation(bool demo)
{
    InstallationOptions options;
    options.adminPassword = kAdminPassword;
    options.demo = demo;
    valid_ = dir_.isValid() && createInstallation(dir_.path(), options, &error_);
}

} // namespace qinghe::testkit
