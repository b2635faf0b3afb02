-- The shop database. Date-times are text "YYYY-MM-DD HH:MM:SS" (date-only columns at 00:00:00),
-- keys and counts INTEGER, money REAL. Names are the shop's own and used verbatim by every statement.

CREATE TABLE 维修业务 (
    业务编号 INTEGER,
    接修类型 TEXT,
    接修日期 DATETIME,
    预约时间 DATETIME,
    客户名称 TEXT,
    联系电话 TEXT,
    手机 TEXT,
    电子邮件 TEXT,
    地址 TEXT,
    维修品牌 TEXT,
    维修机器 TEXT,
    维修型号 TEXT,
    机器外观 TEXT,
    随机附件 TEXT,
    报修故障 TEXT,
    保修类型 TEXT,
    维修人员 TEXT,
    序列号 TEXT,
    维修状态 INTEGER,
    购机时间 DATETIME,
    厂家单号 TEXT,
    故障原因 TEXT,
    完成时间 DATETIME,
    回访形式 TEXT,
    回访人 TEXT,
    回访结果 TEXT,
    备注 TEXT,
    流水号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX 维修业务_业务编号 ON 维修业务 (业务编号);
CREATE INDEX 维修业务_维修状态 ON 维修业务 (维修状态, 业务编号);
CREATE INDEX 维修业务_预约时间 ON 维修业务 (预约时间);
CREATE INDEX 维修业务_客户名称 ON 维修业务 (客户名称);

CREATE TABLE 费用 (
    业务编号 INTEGER,
    配件费用 REAL,
    维修费 REAL,
    服务费 REAL,
    合计 REAL,
    费用说明 TEXT
);
CREATE INDEX 费用_业务编号 ON 费用 (业务编号);

CREATE TABLE 检修配件 (
    业务编号 INTEGER,
    配件编号 INTEGER,
    名称 TEXT,
    型号 TEXT,
    数量 INTEGER,
    价格 REAL,
    总汇 REAL,
    进货价 REAL,
    扣除 INTEGER DEFAULT 0
);
CREATE INDEX 检修配件_业务编号 ON 检修配件 (业务编号, 配件编号);

CREATE TABLE 客户管理 (
    客户编号 INTEGER,
    姓名 TEXT,
    性别 INTEGER,
    电话 TEXT,
    手机 TEXT,
    电子邮件 TEXT,
    地址 TEXT,
    备注 TEXT,
    流水号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX 客户管理_客户编号 ON 客户管理 (客户编号);
CREATE INDEX 客户管理_姓名 ON 客户管理 (姓名);

CREATE TABLE 员工管理 (
    员工编号 INTEGER,
    姓名 TEXT,
    年龄 TEXT,
    性别 INTEGER,
    职务 INTEGER,
    电话 TEXT,
    手机 TEXT,
    电子邮件 TEXT,
    学历 INTEGER,
    身份证 TEXT,
    地址 TEXT,
    备注 TEXT,
    流水号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX 员工管理_员工编号 ON 员工管理 (员工编号);
CREATE INDEX 员工管理_姓名 ON 员工管理 (姓名);

CREATE TABLE 配件管理 (
    配件编号 INTEGER,
    名称 TEXT,
    型号 TEXT,
    警戒线 INTEGER,
    数量 INTEGER,
    进货价 REAL,
    销售价 REAL,
    进货商 TEXT,
    操作员 TEXT,
    编号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX 配件管理_配件编号 ON 配件管理 (配件编号);
CREATE INDEX 配件管理_名称 ON 配件管理 (名称, 型号);

CREATE TABLE 日常收支 (
    单据编号 TEXT,
    日期 DATETIME,
    类型 INTEGER,
    客户 TEXT,
    金额 REAL,
    收入类型 TEXT,
    收入编号 TEXT,
    员工 TEXT,
    备注 TEXT,
    编号 INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX 日常收支_单据编号 ON 日常收支 (单据编号);
CREATE INDEX 日常收支_员工 ON 日常收支 (员工);
CREATE INDEX 日常收支_日期 ON 日常收支 (日期);

-- Basic lists: the program refuses duplicates, and so does the table.
CREATE TABLE 品牌 (品牌 TEXT);
CREATE UNIQUE INDEX 品牌_唯一 ON 品牌 (品牌);
CREATE TABLE 外观 (外观 TEXT);
CREATE UNIQUE INDEX 外观_唯一 ON 外观 (外观);
CREATE TABLE 附件 (附件 TEXT);
CREATE UNIQUE INDEX 附件_唯一 ON 附件 (附件);
CREATE TABLE 职务 (职务 TEXT);
CREATE UNIQUE INDEX 职务_唯一 ON 职务 (职务);
CREATE TABLE 故障 (类型 TEXT, 名称 TEXT);
CREATE UNIQUE INDEX 故障_唯一 ON 故障 (类型, 名称);
CREATE TABLE 进货商 (进货商 TEXT);
CREATE UNIQUE INDEX 进货商_唯一 ON 进货商 (进货商);

-- Catalogues: names are unique, the models of a name are not.
CREATE TABLE 家电 (名称 TEXT);
CREATE UNIQUE INDEX 家电_唯一 ON 家电 (名称);
CREATE TABLE 家电型号 (名称 TEXT, 型号 TEXT);
CREATE INDEX 家电型号_名称 ON 家电型号 (名称);
CREATE TABLE 配件 (名称 TEXT);
CREATE UNIQUE INDEX 配件_唯一 ON 配件 (名称);
CREATE TABLE 型号 (名称 TEXT, 型号 TEXT);
CREATE INDEX 型号_名称 ON 型号 (名称);
