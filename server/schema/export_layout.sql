-- Starting layout of the three export files (columns of the export cursors of
-- QEL_EXPORT_DATA_PACK). FIELD_LENGTH: width for "C"; "a" or "a, b" for "N".

-- Bonuses on cards
INSERT INTO EXPORT_DATA_FIELD (GUID_REPORT, FIELD_POS, FIELD_NAME, FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT) VALUES
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 1, 'CARD_NUM', 'N', '12', 'Графический номер карты', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 2, 'CLIENT_ID', 'N', '10', 'Номер клиента', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 3, 'CLIENT', 'C', '100', 'Клиент', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 4, 'CARRIER', 'C', '40', 'Держатель карты', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 5, 'BONUS_BEG', 'N', '12, 2', 'Бонус на начало периода', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 6, 'BONUS_ACC', 'N', '12, 2', 'Начислено бонусов', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 7, 'BNS_WROFF', 'N', '12, 2', 'Списано бонусов', 1),
    ('E16A2B49-93CC-41C2-8D64-45429C08F20E', 8, 'BONUS_END', 'N', '12, 2', 'Бонус на конец периода', 1);

-- Written-off bonuses on cards
INSERT INTO EXPORT_DATA_FIELD (GUID_REPORT, FIELD_POS, FIELD_NAME, FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT) VALUES
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 1, 'CARD_NUM', 'N', '12', 'Графический номер карты', 1),
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 2, 'CLIENT_ID', 'N', '10', 'Номер клиента', 1),
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 3, 'CLIENT', 'C', '100', 'Клиент', 1),
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 4, 'DATEOF', 'D', '8', 'Дата списания', 1),
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 5, 'POS', 'N', '10', 'Номер ТО', 1),
    ('9743831E-E61D-4C04-843B-3B58D142F8C3', 6, 'BNS_WROFF', 'N', '12, 2', 'Списано бонусов', 1);

-- Transactions and bonuses
INSERT INTO EXPORT_DATA_FIELD (GUID_REPORT, FIELD_POS, FIELD_NAME, FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT) VALUES
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 1, 'CARD_NUM', 'N', '12', 'Графический номер карты', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 2, 'DATEOF', 'D', '8', 'Дата обслуживания', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 3, 'POS', 'N', '10', 'Номер ТО', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 4, 'SERVICE', 'C', '60', 'Услуга', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 5, 'AMOUNT', 'N', '12, 3', 'Количество', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 6, 'PRICE', 'N', '12, 2', 'Цена', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 7, 'SUMPRICE', 'N', '14, 2', 'Стоимость со скидкой', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 8, 'DISCOUNT', 'N', '12, 2', 'Скидка', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 9, 'BONUS_ACC', 'N', '12, 2', 'Начислено бонусов', 1),
    ('6063A77D-6710-49B2-8C32-47AAA330D0C4', 10, 'BNS_WROFF', 'N', '12, 2', 'Списано бонусов', 0);
