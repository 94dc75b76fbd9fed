<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AccessNotice</name>
    <message>
        <source>Прибор подключён, но открыть его нельзя: %1 (%2).</source>
        <translation>An instrument is plugged in, but it cannot be opened: %1 (%2).</translation>
    </message>
    <message>
        <source>Правило udev установлено: %1.

Вероятные причины:
- вы работаете не за этим компьютером (например, по SSH): право открывать приборы правило даёт только пользователю, сидящему за компьютером;
- прибор был подключён до установки правила: подключите его заново или выполните
sudo udevadm trigger --subsystem-match=hidraw</source>
        <translation>The udev rule is installed: %1.

Likely reasons:
- you are not at this computer (over SSH, say): the rule gives the right to open the instruments only to the user at the computer&apos;s seat;
- the instrument was plugged in before the rule was installed: plug it in again or run
sudo udevadm trigger --subsystem-match=hidraw</translation>
    </message>
    <message>
        <source>Чтобы дать доступ к приборам, установите правило udev:

sudo cp %1 /etc/udev/rules.d/
sudo udevadm control --reload
sudo udevadm trigger --subsystem-match=hidraw

и подключите прибор заново.</source>
        <translation>To give access to the instruments, install the udev rule:

sudo cp %1 /etc/udev/rules.d/
sudo udevadm control --reload
sudo udevadm trigger --subsystem-match=hidraw

and plug the instrument in again.</translation>
    </message>
    <message>
        <source>Правило udev %1 не найдено: установите пакет vantrel заново, он кладёт правило в /usr/lib/udev/rules.d/.</source>
        <translation>The udev rule %1 is not found: reinstall the vantrel package, which puts the rule in /usr/lib/udev/rules.d/.</translation>
    </message>
</context>
<context>
    <name>Calibration</name>
    <message>
        <source>Коэффициент в работе: %1</source>
        <translation>Coefficient in use: %1</translation>
    </message>
    <message>
        <source>Не откалиброван: коэффициент был бы %1, допустимы от %2 до %3</source>
        <translation>Not calibrated: the coefficient would be %1, allowed are %2 to %3</translation>
    </message>
    <message>
        <source>Не откалиброван: эталон и показание должны быть не ниже %1 Гц</source>
        <translation>Not calibrated: the reference and the reading must be at least %1 Hz</translation>
    </message>
    <message>
        <source>Коэффициенты в работе: вход 1 - %1, вход 2 - %2</source>
        <translation>Coefficients in use: input 1 - %1, input 2 - %2</translation>
    </message>
    <message>
        <source>Вход %1 не откалиброван: коэффициент был бы %2, допустимы от %3 до %4</source>
        <translation>Input %1 not calibrated: the coefficient would be %2, allowed are %3 to %4</translation>
    </message>
    <message>
        <source>Вход %1 не откалиброван: эталон и показание входа должны быть не ниже %2 В</source>
        <translation>Input %1 not calibrated: the reference and the input&apos;s reading must be at least %2 V</translation>
    </message>
</context>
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
    <message>
        <source>Не применено: генератору ещё не отправлен выбор этого канала</source>
        <translation>Not applied: no choice of this channel has been sent to the generator yet</translation>
    </message>
    <message>
        <source>Не применено: генератор не подключён, выбор будет отправлен при подключении</source>
        <translation>Not applied: the generator is not plugged in; the choice is sent when it is</translation>
    </message>
    <message>
        <source>Не применено: генератор не принял выбор, он будет отправлен снова, когда генератор ответит</source>
        <translation>Not applied: the generator did not take the choice; it is sent again when the generator answers</translation>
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
    <message>
        <source>вход на пределе измерения</source>
        <translation>the input is at the end of its range</translation>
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
    <name>RecordReader</name>
    <message>
        <source>не строка записи</source>
        <translation>not a record line</translation>
    </message>
    <message>
        <source>не текст (двоичные данные)</source>
        <translation>not text (binary data)</translation>
    </message>
    <message>
        <source>слишком длинная строка</source>
        <translation>line too long</translation>
    </message>
    <message>
        <source>дата или время не существуют</source>
        <translation>the date or time does not exist</translation>
    </message>
    <message>
        <source>не число</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>другой десятичный разделитель</source>
        <translation>another decimal separator</translation>
    </message>
    <message>
        <source>время раньше предыдущей строки</source>
        <translation>time before the previous line&apos;s</translation>
    </message>
    <message>
        <source>последняя строка оборвана</source>
        <translation>the last line is cut off</translation>
    </message>
    <message>
        <source>пустой файл</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>ни одной строки записи</source>
        <translation>no record line at all</translation>
    </message>
    <message>
        <source>файл стал короче прочитанного</source>
        <translation>the file became shorter than what was read</translation>
    </message>
    <message>
        <source>файл заменён или удалён</source>
        <translation>the file was replaced or removed</translation>
    </message>
    <message>
        <source>строка %1: </source>
        <translation>line %1: </translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>не открыт</source>
        <translation>not open</translation>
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
    <name>Viewer</name>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>нет строк</source>
        <translation>no lines</translation>
    </message>
    <message>
        <source> В</source>
        <translation> V</translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Открыть запись…</source>
        <translation>Open recording…</translation>
    </message>
    <message>
        <source>Весь файл</source>
        <translation>Whole file</translation>
    </message>
    <message>
        <source>Следить за файлом</source>
        <translation>Follow the file</translation>
    </message>
    <message>
        <source>Сохранить изображение…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Экспорт видимого в CSV…</source>
        <translation>Export the visible range to CSV…</translation>
    </message>
    <message>
        <source>Ошибок в файлах нет</source>
        <translation>No errors in the files</translation>
    </message>
    <message>
        <source>Запись — </source>
        <translation>Recording — </translation>
    </message>
    <message>
        <source>%1 строк</source>
        <translation>%1 lines</translation>
    </message>
    <message>
        <source>, пустой файл</source>
        <translation>, empty file</translation>
    </message>
    <message>
        <source>, чтение %1 %</source>
        <translation>, reading %1 %</translation>
    </message>
    <message>
        <source>, ошибок: %1</source>
        <translation>, errors: %1</translation>
    </message>
    <message>
        <source>, ждёт конца строки %1</source>
        <translation>, waiting for the end of line %1</translation>
    </message>
    <message>
        <source>, прочитан</source>
        <translation>, read</translation>
    </message>
    <message>
        <source>: … ещё %1</source>
        <translation>: … %1 more</translation>
    </message>
    <message>
        <source>Откройте файл записи или перетащите его сюда</source>
        <translation>Open a record file or drop it here</translation>
    </message>
    <message>
        <source>Файл не записан.</source>
        <translation>The file was not written.</translation>
    </message>
    <message>
        <source>Открыть запись</source>
        <translation>Open recording</translation>
    </message>
    <message>
        <source>Файлы записи (*.csv);;Все файлы (*)</source>
        <translation>Record files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Сохранить изображение</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>запись.png</source>
        <translation>recording.png</translation>
    </message>
    <message>
        <source>Экспорт видимого</source>
        <translation>Export the visible range</translation>
    </message>
    <message>
        <source>запись-экспорт.csv</source>
        <translation>recording-export.csv</translation>
    </message>
    <message>
        <source>это файл записи, который экспортируется; выберите другой</source>
        <translation>this is the recording being exported; choose another file</translation>
    </message>
    <message>
        <source>строка %1 и следующие до %2 не нарисованы: их время раньше уже нарисованных строк</source>
        <translation>line %1 and the lines after it until %2 are not drawn: their time is earlier than lines already drawn</translation>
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
