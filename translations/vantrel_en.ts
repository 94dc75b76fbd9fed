<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>Chart</name>
    <message>
        <source>Сохранить изображение…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Сохранить изображение</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>Файл «%1» уже существует. Заменить его?</source>
        <translation>The file “%1” already exists. Replace it?</translation>
    </message>
    <message>
        <source>Не удалось сохранить изображение в файл «%1».
%2</source>
        <translation>Could not save the picture to the file “%1”.
%2</translation>
    </message>
    <message>
        <source>ПАУЗА</source>
        <translation>HOLD</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Hold</translation>
    </message>
</context>
<context>
    <name>Generator</name>
    <message>
        <source>&apos;%1&apos; не является целым числом</source>
        <translation>&apos;%1&apos; is not a whole number</translation>
    </message>
</context>
<context>
    <name>Indicators</name>
    <message>
        <source>Устройство не отвечает</source>
        <translation>The instrument does not answer</translation>
    </message>
</context>
<context>
    <name>Logger</name>
    <message>
        <source>%1 В</source>
        <translation>%1 V</translation>
    </message>
</context>
<context>
    <name>Meter</name>
    <message>
        <source>%1 МГц</source>
        <translation>%1 MHz</translation>
    </message>
    <message>
        <source>%1 кГц</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>%1 Гц</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>Состояние = %1</source>
        <translation>State = %1</translation>
    </message>
</context>
<context>
    <name>Numbers</name>
    <message>
        <source>%1 мс</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Ошибка записи: %1</source>
        <translation>Write error: %1</translation>
    </message>
    <message>
        <source>Идёт запись, строк записано: %1, нет данных от прибора</source>
        <translation>Recording, lines written: %1, no data from the instrument</translation>
    </message>
    <message>
        <source>Идёт запись, строк записано: %1</source>
        <translation>Recording, lines written: %1</translation>
    </message>
    <message>
        <source>Запись остановлена, строк записано: %1</source>
        <translation>Recording stopped, lines written: %1</translation>
    </message>
    <message>
        <source>Файл не создан: %1</source>
        <translation>File not created: %1</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Индикатор подключения устройства. Зеленый - устройство подключено, Красный - отключено</source>
        <translation>Connection indicator. Green - the instrument is connected, red - disconnected</translation>
    </message>
    <message>
        <source>Сигнализатор: NA - неактивен, &gt; - сигнал больше уровня, &lt; сигнал меньше уровня</source>
        <translation>Alarm: NA - off, &gt; - signal above the level, &lt; - signal below the level</translation>
    </message>
    <message>
        <source>Логический уровень на выходе при &quot;Источник сигнала&quot; = ПК</source>
        <translation>Logic level of the output when &quot;Source&quot; = PC</translation>
    </message>
    <message>
        <source>Частота на выходе при &quot;Источник сигнала&quot; = генератор</source>
        <translation>Frequency of the output when &quot;Source&quot; = generator</translation>
    </message>
    <message>
        <source>Интервал опроса, мсек (точность зависит от ОС)</source>
        <translation>Polling period, ms (its accuracy depends on the OS)</translation>
    </message>
    <message>
        <source>Двойной клик - очистка области</source>
        <translation>Double click - clear the chart</translation>
    </message>
    <message>
        <source>Название конечного файла</source>
        <translation>Name of the record file</translation>
    </message>
    <message>
        <source>Запуск процесса калибровки</source>
        <translation>Start the calibration</translation>
    </message>
    <message>
        <source>генератор</source>
        <translation>generator</translation>
    </message>
    <message>
        <source>ПК</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Самописец/вольтметр/осциллограф</source>
        <translation>Logger/voltmeter/oscilloscope</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Выбор 10-ти битного режима</source>
        <translation>Choose the 10-bit mode</translation>
    </message>
    <message>
        <source>Выбор 8-ти битного режима</source>
        <translation>Choose the 8-bit mode</translation>
    </message>
    <message>
        <source>Внутренний регистр управления и статуса</source>
        <translation>Internal control and status register</translation>
    </message>
    <message>
        <source>Выбор режима &quot;Пиковый детектор&quot;</source>
        <translation>Choose the &quot;Peak detector&quot; mode</translation>
    </message>
    <message>
        <source>Выбор канала №1 в режиме 10 бит + &quot;Пиковый детектор&quot;</source>
        <translation>Choose input 1 in the 10-bit + &quot;Peak detector&quot; mode</translation>
    </message>
    <message>
        <source>Выбор канала №2 в режиме 10 бит + &quot;Пиковый детектор&quot;</source>
        <translation>Choose input 2 in the 10-bit + &quot;Peak detector&quot; mode</translation>
    </message>
    <message>
        <source>Фильтр:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Количество используемых для фильтрации отсчетов</source>
        <translation>Number of samples the filter uses</translation>
    </message>
    <message>
        <source>искл. min и max</source>
        <translation>excl. min, max</translation>
    </message>
    <message>
        <source>Отбрасывание минимального и максимального значений из массива отсчетов</source>
        <translation>Drop the lowest and the highest value of the samples</translation>
    </message>
    <message>
        <source>Период опроса</source>
        <translation>Poll period</translation>
    </message>
    <message>
        <source>мсек</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Вольтметр</source>
        <translation>Voltmeter</translation>
    </message>
    <message>
        <source>Уровень</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>V1 = 0.000 В</source>
        <translation>V1 = 0.000 V</translation>
    </message>
    <message>
        <source>Текущее напряжение на входе №1</source>
        <translation>Present voltage at input 1</translation>
    </message>
    <message>
        <source>Уровень напряжения (синий маркер)</source>
        <translation>Voltage level (blue marker)</translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>V2 = 0.000 В</source>
        <translation>V2 = 0.000 V</translation>
    </message>
    <message>
        <source>Текущее напряжение на входе №2</source>
        <translation>Present voltage at input 2</translation>
    </message>
    <message>
        <source>Уровень напряжения (желтый маркер)</source>
        <translation>Voltage level (yellow marker)</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Эталонное напряжение</source>
        <translation>Reference voltage</translation>
    </message>
    <message>
        <source>Самописец</source>
        <translation>Logger</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Вольтметр. Запуск/остановка процесса записи данных</source>
        <translation>Voltmeter. Start/stop recording the readings</translation>
    </message>
    <message>
        <source>Частотомер. Запуск/остановка процесса записи данных</source>
        <translation>Frequency meter. Start/stop recording the readings</translation>
    </message>
    <message>
        <source>Генератор частоты/логический генератор</source>
        <translation>Frequency generator/logic generator</translation>
    </message>
    <message>
        <source>Источник сигнала</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Канал 1</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>Источник сигнала Канала №1</source>
        <translation>Signal source of channel 1</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Канал 2</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>Источник сигнала Канала №2</source>
        <translation>Signal source of channel 2</translation>
    </message>
    <message>
        <source>Канал 3</source>
        <translation>Channel 3</translation>
    </message>
    <message>
        <source>Частотомер/цифровая шкала</source>
        <translation>Frequency meter/digital dial</translation>
    </message>
    <message>
        <source>Частота, Гц</source>
        <translation>Frequency, Hz</translation>
    </message>
    <message>
        <source>Измеренная частота</source>
        <translation>Measured frequency</translation>
    </message>
    <message>
        <source>Промежуточная частота</source>
        <translation>Intermediate frequency</translation>
    </message>
    <message>
        <source>Эталонная частота, Гц</source>
        <translation>Reference frequency, Hz</translation>
    </message>
    <message>
        <source>Эталонная частота</source>
        <translation>Reference frequency</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>0 Гц</source>
        <translation>0 Hz</translation>
    </message>
    <message>
        <source>Результирующая частота = Измеренная частота - Промежуточная</source>
        <translation>Resulting frequency = measured frequency - intermediate frequency</translation>
    </message>
    <message>
        <source>Период</source>
        <translation>Period</translation>
    </message>
</context>
</TS>
