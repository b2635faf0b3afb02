/*
 * Describes the stored fields of accounts and permission schemes as RecordStore field lists. The
 * flag names stand once, in flagNames(); the labels and the scheme's fields are both derived from
 * it, so their order stays in step.
 */
#include "data/UserStore.h"

namespace qinghe {

namespace UserStore {

std::vector<RecordStore::Field> fields()
{
    using Type = RecordStore::FieldType;
    return {{kName, Type::Text}, {kPassword, Type::Text}, {kScheme, Type::Text}};
}

} // namespace UserStore

namespace PermissionStore {

const std::array<QString, kFlagCount>& flagNames()
{
    // A flag is known by its position, so the order must not change. std::array accepts too few
    // entries and leaves the rest empty, so a dropped name would still compile.
    static const std::array<QString, kFlagCount> names = {
        QStringLiteral("系统初始化"), QStringLiteral("数据备份"), QStringLiteral("数据恢复"),
        QStringLiteral("用户管理"),   QStringLiteral("业务登记"), QStringLiteral("维修检测"),
        QStringLiteral("客户回访"),   QStringLiteral("权限管理"), QStringLiteral("客户管理"),
        QStringLiteral("员工管理"),   QStringLiteral("配件管理"), QStringLiteral("收支管理"),
        QStringLiteral("基础信息"),   QStringLiteral("配件信息"), QStringLiteral("家电资料"),
    };
    return names;
}

const std::array<QString, kFlagCount>& flagLabels()
{
    static const std::array<QString, kFlagCount> labels = [] {
        std::array<QString, kFlagCount> l = flagNames();
        l[13] = QStringLiteral("配件资料"); // flag 14 is stored as 配件信息 but shown by this name
        return l;
    }();
    return labels;
}

std::vector<RecordStore::Field> fields()
{
    std::vector<RecordStore::Field> f{{kScheme, RecordStore::FieldType::Text}};
    // Built from the stored names, not the labels, which differ at index 13.
    for (const QString& name : flagNames())
        f.push_back({name, RecordStore::FieldType::Logical});
    return f;
}

} // namespace PermissionStore

} // namespace qinghe
