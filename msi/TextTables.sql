-- Which text table becomes lang.ini: LANGUAGE given to msiexec, else the
-- one kept by the installed version (SAVED_LANGUAGE), else English. One
-- statement a line, applied to the package by scripts/common.sh (make_msi).
UPDATE `Component` SET `Condition` = 'LANGUAGE="de" OR (NOT LANGUAGE AND SAVED_LANGUAGE="de")' WHERE `Component` = 'TextTable_de'
UPDATE `Component` SET `Condition` = 'LANGUAGE="ja" OR (NOT LANGUAGE AND SAVED_LANGUAGE="ja")' WHERE `Component` = 'TextTable_ja'
UPDATE `Component` SET `Condition` = 'LANGUAGE="ko" OR (NOT LANGUAGE AND SAVED_LANGUAGE="ko")' WHERE `Component` = 'TextTable_ko'
UPDATE `Component` SET `Condition` = 'NOT ((LANGUAGE="de" OR (NOT LANGUAGE AND SAVED_LANGUAGE="de")) OR (LANGUAGE="ja" OR (NOT LANGUAGE AND SAVED_LANGUAGE="ja")) OR (LANGUAGE="ko" OR (NOT LANGUAGE AND SAVED_LANGUAGE="ko")))' WHERE `Component` = 'TextTable_en'
