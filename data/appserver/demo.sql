-- Demonstration data of company "DEMO", loaded into every new company database.
-- Users DS (administrators), U1 and U2 (group G1, record-owner rights) and U3
-- (group G2, query only); every demonstration password is "demo".

INSERT INTO GROUPS VALUES ('ADMIN', '系统管理员');
INSERT INTO GROUPS VALUES ('G1', '会计组');
INSERT INTO GROUPS VALUES ('G2', '查询组');
INSERT INTO USERS VALUES ('DS', '系统管理员', '$argon2id$v=19$m=16384,t=3,p=1$rJPc2qRzzFUyZlUbbIV8Fw$XPeJAqEULSMGZKGJIzGAbXQWo81qBQ3KKy8T18AwnVo', 'ADMIN');
INSERT INTO USERS VALUES ('U1', '张会计', '$argon2id$v=19$m=16384,t=3,p=1$rcmVmSfO53opH1qn5vbIxg$SmiWSnN17+MBvmYDXYeFks6gPaEkqwHlkKMy3zGTseY', 'G1');
INSERT INTO USERS VALUES ('U2', '李会计', '$argon2id$v=19$m=16384,t=3,p=1$3PeBOJhQX/7UpYjGLvMeKA$wPrEJHMJ4qSzObCZ7hiue6zhkvZUEjLL4jLzFNQYlpQ', 'G1');
INSERT INTO USERS VALUES ('U3', '王出纳', '$argon2id$v=19$m=16384,t=3,p=1$zdaFOU18D+23kil/GACtJA$GgG9aCSCCLFwouvlAjH5iIzYVrJHCOQMgPomOJVDUn4', 'G2');
INSERT INTO USERGROUPS VALUES ('DS', 'ADMIN');
INSERT INTO USERGROUPS VALUES ('U1', 'G1');
INSERT INTO USERGROUPS VALUES ('U2', 'G1');
INSERT INTO USERGROUPS VALUES ('U3', 'G2');
INSERT INTO USERCOMPANY VALUES ('DS', 'DEMO');
INSERT INTO USERCOMPANY VALUES ('U1', 'DEMO');
INSERT INTO USERCOMPANY VALUES ('U2', 'DEMO');
INSERT INTO USERCOMPANY VALUES ('U3', 'DEMO');

-- Power data: item 1 all-records flag, item 2 rights depend on the record's owner,
-- item 3 positions 2-6 edit, delete, -, -, print; 7-8 guarded groups; 9 add;
-- item 4 the records of the user's own groups, item 5 those of other groups.
INSERT INTO RIGHTS VALUES ('TOVI58', 'G', 'ADMIN', 'TOVI58,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY', '');
INSERT INTO RIGHTS VALUES ('TOVI58', 'G', 'G1', 'TOVI58,N,Y,-YYYYYYYYYNN,YYYYYYY,NNNNNNN', '');
INSERT INTO RIGHTS VALUES ('TOVI58', 'G', 'G2', 'TOVI58,N,N,-NNNNNNNNNNN,NNNNNNN,NNNNNNN', 'btnAdd=N');
-- The programs the entry-property grid links to (document types, accounts).
INSERT INTO RIGHTS VALUES ('CMSI11', 'G', 'ADMIN', 'CMSI11,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY', '');
INSERT INTO RIGHTS VALUES ('CMSI11', 'G', 'G1', 'CMSI11,Y,N,-NNNNNYNNNNN,YYYYYYY,YYYYYYY', '');
INSERT INTO RIGHTS VALUES ('ACTI01', 'G', 'ADMIN', 'ACTI01,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY', '');
INSERT INTO RIGHTS VALUES ('ACTI01', 'G', 'G1', 'ACTI01,Y,N,-NNNNNYNNNNN,YYYYYYY,YYYYYYY', '');

INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB008, MB011, MB012, MB013) VALUES
  ('TOVI58', '设置分录性质-费用调整单', 'TOVI58', 'AJS', 'Y', 'Entry Properties - Expense Adjustment', '設置分錄性質-費用調整單', '');
INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB008, MB011, MB012, MB013) VALUES
  ('CMSI11', '单据性质设置', 'CMSI11', 'CMS', 'Y', 'Document Types', '單據性質設置', '');
INSERT INTO ADMMB (MB001, MB002, MB003, MB004, MB008, MB011, MB012, MB013) VALUES
  ('ACTI01', '会计科目建立', 'ACTI01', 'ACT', 'Y', 'Chart of Accounts', '會計科目建立', '');

-- Related-program links of the entry-property grid: a document type opens the
-- document-type program on that type, an account the account program on it.
INSERT INTO ADMMR VALUES ('TOVI58', 1, '', 'MB002', 'MB002', 'CMSI11', 'MQ001', 'MQ001', '', '', 1);
INSERT INTO ADMMR VALUES ('TOVI58', 2, '', 'MB003', 'MB003', 'CMSI11', 'MQ001', 'MQ001', '', '', 2);
INSERT INTO ADMMR VALUES ('TOVI58', 3, '', 'MB006', 'MB006', 'ACTI01', 'MA001', 'MA001', '', '', 3);
INSERT INTO ADMMR VALUES ('TOVI58', 4, '', 'MB012', 'MB012', 'ACTI01', 'MA001', 'MA001', '', '', 4);

INSERT INTO PROGDEF VALUES ('TOVI58', 'AJSMB', 'MB001,MB002',
  'SELECT AJSMB.*, Q1.MQ002 AS MB002C, Q2.MQ002 AS MB003C, A1.MA002 AS MB006C, A2.MA002 AS MB012C FROM AJSMB AJSMB LEFT JOIN CMSMQ Q1 ON Q1.MQ001 = AJSMB.MB002 LEFT JOIN CMSMQ Q2 ON Q2.MQ001 = AJSMB.MB003 LEFT JOIN ACTMA A1 ON A1.MA001 = AJSMB.MB006 LEFT JOIN ACTMA A2 ON A2.MA001 = AJSMB.MB012',
  '', 100, 'N');

INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS001', '1');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS002', '/');
INSERT INTO SYSPARAM VALUES ('DEMO', 'QVN002', '维尔摩拉演示公司');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS003', 'RMB');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS024', '0');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS053', '2');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS054', '2');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS055', '4');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS056', '2');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS060', 'N');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS068', '3');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS150', 'Y');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS151', '1000');
INSERT INTO SYSPARAM VALUES ('DEMO', 'SYS174', 'N');

INSERT INTO CMSMF VALUES ('RMB', '人民币', 4, 2, 4, 2, 1);
INSERT INTO CMSMF VALUES ('USD', '美元', 4, 2, 4, 2, 1);
INSERT INTO CMSMF VALUES ('JPY', '日元', 2, 0, 2, 0, 1);

INSERT INTO CMSMQ VALUES ('K501', '费用调整单', 'K5', '', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('K502', '费用冲销单', 'K5', '', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('K503', '费用分摊单', 'K5', '', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
-- Expense-adjustment types that have no entry properties yet.
INSERT INTO CMSMQ VALUES ('K504', '费用预提单', 'K5', '', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('K505', '费用报销单', 'K5', '', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('9101', '转账凭证', '91', '1', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('9102', '记账凭证', '91', '1', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO CMSMQ VALUES ('9109', '停用凭证', '91', '0', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);

INSERT INTO ACTMA VALUES ('1001', '库存现金', 'Cash on hand', 'Y', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('1002', '银行存款', 'Cash in bank', 'Y', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('2202', '应付账款', 'Accounts payable', 'Y', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('6601', '销售费用', 'Selling expenses', 'N', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('660101', '差旅费', 'Travel expenses', 'Y', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('6602', '管理费用', 'Administrative expenses', 'N', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);
INSERT INTO ACTMA VALUES ('660201', '办公费', 'Office expenses', 'Y', 'DEMO', 'DS', 'ADMIN', '20240102', '', '', 1);

INSERT INTO AJSMB (MB001, MB002, MB003, MB048, MB021, MB018, MB022, MB019, MB020, MB034, MB006, MB035, MB012,
  COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG)
  VALUES ('K5', 'K501', '9101', '1', 'Y', '123', '12', '逐张生成', '1', '1', '', '1', '', 'DEMO', 'U1', 'G1', '20240105', '', '', 1);
INSERT INTO AJSMB (MB001, MB002, MB003, MB048, MB021, MB018, MB022, MB019, MB020, MB034, MB006, MB035, MB012,
  COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG)
  VALUES ('K5', 'K502', '9102', '2', 'N', '21', '3', '汇总生成', '1', '2', '660201', '2', '2202', 'DEMO', 'DS', 'ADMIN', '20240105', 'DS', '20240110', 2);
INSERT INTO AJSMB (MB001, MB002, MB003, MB048, MB021, MB018, MB022, MB019, MB020, MB034, MB006, MB035, MB012,
  COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG)
  VALUES ('K5', 'K503', '9101', '1', 'Y', '1', '1', '', '1', '2', '660101', '1', '', 'DEMO', 'U2', 'G1', '20240106', '', '', 1);

INSERT INTO ADMNH VALUES ('TOVI58', '分录性质颜色规则',
  '<?xml version="1.0" encoding="UTF-8"?><colormanager><head><component name="gdHead" enable="Y"><condition value="AJSMB.MB048 = ''2''" colorx="0" bkcolor="65535" msg="汇总生成"/><condition value="AJSMB.MB034 = ''2'' AND AJSMB.MB006 IN (SELECT MA001 FROM $$ACTMA WHERE MA004 = ''Y'')" colorx="16711680" bkcolor="''" msg="科目来自分录设置"/></component></head></colormanager>');

INSERT INTO WARRANT VALUES ('TOVI58', '分录性质清单', '');
INSERT INTO WARRANT VALUES ('TOVI58;TOVI59', '分录性质明细', '');

INSERT INTO ADMMD VALUES ('AJSMB', 'UDF01', '备用说明', 'Spare note');
INSERT INTO ADMMD VALUES ('AJSMB', 'UDF51', '分摊比例', 'Allocation ratio');

-- F2 of a user-defined field whose settings name the account program's
-- account code: the account lookup.
INSERT INTO F2LINK VALUES ('1', 'ACTI01', 'MA001', 'ACTMA', '68');

INSERT INTO PHRASES VALUES ('DS', 1, '逐张生成凭证');
INSERT INTO PHRASES VALUES ('DS', 2, '月底汇总生成');
INSERT INTO PHRASES VALUES ('U1', 1, '逐张生成凭证');
INSERT INTO PHRASES VALUES ('U1', 2, '费用调整月结');

INSERT INTO NUMFD VALUES ('AJSMB', 'UDF51', 16, 4);

-- Lookup kinds: what the work center's validator, lookup window and
-- user-defined field rules answer (see LOOKUPDEF in schema.sql).
INSERT INTO LOOKUPDEF VALUES ('CMSMQ', '22', 'SELECT MQ002, MQ003, MQ004 FROM CMSMQ WHERE MQ001 = ? AND MQ003 = ?', '0,1',
  'MQ002,MQ003,MQ004', '', '');
INSERT INTO LOOKUPDEF VALUES ('CMSMQ', '25', 'SELECT MQ002, MQ003, MQ004 FROM CMSMQ WHERE MQ001 = ? AND MQ003 = ? AND MQ004 = ?',
  '0,1,2', 'MQ002,MQ003,MQ004', '', '');
INSERT INTO LOOKUPDEF VALUES ('CMSMQ', '19', 'SELECT MQ001, MQ002 FROM CMSMQ WHERE MQ003 = ? ORDER BY MQ001', '0',
  'MQ001,MQ002', '单别,单据名称', '单别查询');
INSERT INTO LOOKUPDEF VALUES ('CMSMQ', '23', 'SELECT MQ001, MQ002 FROM CMSMQ WHERE MQ003 = ? AND MQ004 = ? ORDER BY MQ001',
  '0,1', 'MQ001,MQ002', '凭证单别,单据名称', '凭证单别查询');
INSERT INTO LOOKUPDEF VALUES ('ACTMA', '06', 'SELECT MA002, MA003, MA004 FROM ACTMA WHERE MA001 = ?', '0',
  'MA002,MA003,MA004', '', '');
INSERT INTO LOOKUPDEF VALUES ('ACTMA', '68', 'SELECT MA001, MA002 FROM ACTMA WHERE MA004 = ''Y'' ORDER BY MA001', '',
  'MA001,MA002', '科目编号,科目名称', '会计科目查询');
-- Account entry with SYS056 "2": the posting accounts, answered at once when
-- the typed code is one of them.
INSERT INTO LOOKUPDEF VALUES ('ACTMA', '69', 'SELECT MA001, MA002 FROM ACTMA WHERE MA004 = ''Y'' ORDER BY MA001', '',
  'MA001,MA002', '科目编号,科目名称', '会计科目查询');
INSERT INTO LOOKUPDEF VALUES ('ACTMA', '09', 'SELECT MA001, MA002, MA003, MA004 FROM ACTMA ORDER BY MA001', '',
  'MA001,MA002,MA003,MA004', '科目编号,科目名称,英文名称,明细科目', '会计科目');
INSERT INTO LOOKUPDEF VALUES ('AJSMB', '01', 'SELECT MB001, MB002 FROM AJSMB WHERE MB001 = ? AND MB002 = ?', '0,1',
  'MB001,MB002', '', '');
INSERT INTO LOOKUPDEF VALUES ('ADMMB', '06',
  'SELECT MB002, MB003, MB004, MB005, MB006, MB007, MB009, MB008, MB012, MB011 FROM ADMMB WHERE MB001 = ?', '0',
  'MB002,MB003,MB004,MB005,MB006,MB007,MB009,MB008,MB012,MB011', '', '');
INSERT INTO LOOKUPDEF VALUES ('F2LINK', '01', 'SELECT LK004, LK005 FROM F2LINK WHERE LK001 = ? AND LK002 = ? AND LK003 = ?',
  '0,1,2', 'LK004,LK005', '', '');
INSERT INTO LOOKUPDEF VALUES ('NUMFD', '01', 'SELECT FD002, FD003, FD004 FROM NUMFD WHERE FD001 = ? ORDER BY FD002', '0',
  'FD002,FD003,FD004', '', '');
INSERT INTO LOOKUPDEF VALUES ('ADMMD', '03', 'SELECT MD002, MD003, MD004 FROM ADMMD WHERE MD001 = ? ORDER BY MD002', '0',
  'MD002,MD003,MD004', '', '');
INSERT INTO LOOKUPDEF VALUES ('INVMH', '01', 'SELECT MH002, MH001 FROM INVMH WHERE MH001 = ?', '0', 'MH002,MH001', '', '');
INSERT INTO LOOKUPDEF VALUES ('INVMB', '12',
  'SELECT DocID, Revision, FileName FROM ATTACH WHERE Parent = ''INVMB'' AND KeyValues = ? ORDER BY SeqNo', '0',
  'DocID,Revision,FileName', '', '');
INSERT INTO LOOKUPDEF VALUES ('UDFEXPR', 'ACCOUNTNAME', 'SELECT MA002 FROM ACTMA WHERE MA001 = ?', '0', 'MA002', '', '');
INSERT INTO LOOKUPDEF VALUES ('UDFEXPR', 'ADJUSTNOTE', 'SELECT ''月末费用调整'' AS NOTE', '', 'NOTE', '', '');

-- A derived user-defined value: UDF01 shows the name of the expense account
-- (a source is written as table "." field and one closing character).
INSERT INTO ADMTK VALUES ('TOVI58-UDF', '分录性质自定义栏位', 'Y');
INSERT INTO ADMTL VALUES ('TOVI58-UDF', 1, 'TOVI58', 'Z01', 'UDF01', 'Y', 1, 'AJSMB.MB006]', 'ACCOUNTNAME');
-- A default without sources: a new entry's UDF02 starts with the note below.
INSERT INTO ADMTL VALUES ('TOVI58-UDF', 2, 'TOVI58', 'Z01', 'UDF02', 'Y', 2, '', 'ADJUSTNOTE');

-- An item with a stored document.
INSERT INTO INVMB VALUES ('A001', '办公桌', '1200x600', '张');
INSERT INTO INVMH VALUES ('6901234567892', 'A001');
INSERT INTO ATTACH VALUES ('INVMB', 'A001', 'DEMO', 1, 'DS', 'DOC', 'A001说明.txt', 'DOC-A001', 1, '20240102', '090000', 'MB001');
INSERT INTO DOCSTORE VALUES ('DOC-A001', 1, 'A001说明.txt', '办公桌 A001: 1200x600, 每张附两把钥匙。');

INSERT INTO SCHEMAINFO VALUES (1);

-- Colour management: U1 (张会计) works with the colour rules of TOVI58 (ADMNH above)
-- switched on; the other users keep the default (off).
INSERT INTO USERDEF VALUES ('DEMO', 'U1', 'TOVI58', 'InputSettings003',
  '<?xml version="1.0" encoding="UTF-8"?><InputSettings003><IsColorManage>True</IsColorManage></InputSettings003>');
