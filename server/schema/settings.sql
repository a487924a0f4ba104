-- Settings that the shared packages read, with their starting values.
INSERT INTO SRV_PARAM (NAME, VALUE) VALUES
    ('MY_EMITENT', '1'),
    ('MY_FILIAL', '1'),
    ('FIRM_ID', '1'),
    ('MAIN_MES', 'руб'),
    ('CURRENCY_MEASURE', 'руб'),
    ('CURRENCY_NAME', 'Российский рубль'),
    ('DIGITS_AFTER_POINT_AMOUNT', '2'),
    ('DIGITS_AFTER_POINT_CURRENCY', '2'),
    ('DIGITS_AFTER_POINT_COST', '2'),
    ('MAIN_SERVICE_ID', '1'),
    ('FIRM_OF_EML', '1'),
    ('USER_OF_EML', '0'),
    ('EML_FIRM_NAME', ''),
    ('EML_USER_NAME', '');

INSERT INTO CARD_STATE (ID, NAME) VALUES
    (1, 'В работе'),
    (2, 'Заблокирована'),
    (3, 'Утеряна'),
    (4, 'Изъята'),
    (100, 'Уничтожена');

INSERT INTO QEL_TYPE (ID, NAME, DESCRIPTION) VALUES
    (1, 'ПРМЕС', 'Бонус за прошлый месяц'),
    (2, 'СКИДК', 'Скидка по проценту карты'),
    (3, 'НАКОП', 'Накопительный бонус');
