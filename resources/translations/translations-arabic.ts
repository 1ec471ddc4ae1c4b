<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Quolbin</source>
        <translation>Quolbin</translation>
    </message>
    <message>
        <source>Version 1.1.38</source>
        <translation>الإصدار 1.1.38</translation>
    </message>
    <message>
        <source>Last Updated: 17 March 2025</source>
        <translation>آخر تحديث: 17 مارس 2025</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quolbin is only a (Fintech) software technology, We do not offer Financial Brokerage.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quolbin مجرد تقنية برمجية (تقنية مالية)، ولا نقدّم خدمات الوساطة المالية.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>iOS</source>
        <translation>iOS</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>End-user license agreement</source>
        <translation>اتفاقية ترخيص المستخدم النهائي</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change Password</source>
        <translation>تغيير كلمة المرور</translation>
    </message>
    <message>
        <source>Main Password</source>
        <translation>كلمة المرور الرئيسية</translation>
    </message>
    <message>
        <source>Read-Only Password</source>
        <translation>كلمة مرور القراءة فقط</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>كلمة المرور الرئيسية:</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>كلمة المرور الجديدة:</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>تأكيد كلمة المرور:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>ClientLanguage</name>
    <message>
        <source>Turkish</source>
        <translation>التركية</translation>
    </message>
    <message>
        <source>English</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>اللغات</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Failed to translate.</source>
        <translation>تعذّر تحميل الترجمة.</translation>
    </message>
</context>
<context>
    <name>Client_Terminal</name>
    <message>
        <source>Client_Terminal</source>
        <translation>Client_Terminal</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;ملف</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;أدوات</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;نافذة</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;عرض</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;مساعدة</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>صندوق الأدوات</translation>
    </message>
    <message>
        <source>Trade</source>
        <translation>التداول</translation>
    </message>
    <message>
        <source>History</source>
        <translation>السجل</translation>
    </message>
    <message>
        <source>Net Trade</source>
        <translation>صافي التداول</translation>
    </message>
    <message>
        <source>Markets</source>
        <translation>الأسواق</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>الرموز</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>الحسابات</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>الخادم</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>رقم الحساب</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>شريط الأدوات</translation>
    </message>
    <message>
        <source>toolBar_2</source>
        <translation>شريط الأدوات 2</translation>
    </message>
    <message>
        <source>toolBar_3</source>
        <translation>شريط الأدوات 3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation>Ctrl+F4</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save as Picture</source>
        <translation>حفظ كصورة</translation>
    </message>
    <message>
        <source>Open Data Folder</source>
        <translation>فتح مجلد البيانات</translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation>Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>طباعة</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>معاينة الطباعة</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>إعداد الطباعة</translation>
    </message>
    <message>
        <source>Open an Account</source>
        <translation>فتح حساب</translation>
    </message>
    <message>
        <source>Deposit</source>
        <translation>إيداع</translation>
    </message>
    <message>
        <source>Withdrawal</source>
        <translation>سحب</translation>
    </message>
    <message>
        <source>Connect to Trade server</source>
        <translation>الاتصال بخادم التداول</translation>
    </message>
    <message>
        <source>Login to Web Trader</source>
        <translation>تسجيل الدخول إلى منصة التداول عبر الويب</translation>
    </message>
    <message>
        <source>Community Login</source>
        <translation>تسجيل الدخول إلى المجتمع</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>EURUSD</source>
        <translation>EURUSD</translation>
    </message>
    <message>
        <source>GBPUSD</source>
        <translation>GBPUSD</translation>
    </message>
    <message>
        <source>USDCHF</source>
        <translation>USDCHF</translation>
    </message>
    <message>
        <source>USDJPY</source>
        <translation>USDJPY</translation>
    </message>
    <message>
        <source>USDCNH</source>
        <translation>USDCNH</translation>
    </message>
    <message>
        <source>USDRUB</source>
        <translation>USDRUB</translation>
    </message>
    <message>
        <source>AUDUSD</source>
        <translation>AUDUSD</translation>
    </message>
    <message>
        <source>NZDUSD</source>
        <translation>NZDUSD</translation>
    </message>
    <message>
        <source>USDCAD</source>
        <translation>USDCAD</translation>
    </message>
    <message>
        <source>USDSEK</source>
        <translation>USDSEK</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>التالي</translation>
    </message>
    <message>
        <source>Ctrl+F5</source>
        <translation>Ctrl+F5</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>السابق</translation>
    </message>
    <message>
        <source>Shift+F5</source>
        <translation>Shift+F5</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>حفظ باسم</translation>
    </message>
    <message>
        <source>British Pound</source>
        <translation>الجنيه الإسترليني</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>افتراضي</translation>
    </message>
    <message>
        <source>Euro</source>
        <translation>اليورو</translation>
    </message>
    <message>
        <source>Market Overview</source>
        <translation>نظرة عامة على السوق</translation>
    </message>
    <message>
        <source>GBPUSD,H1</source>
        <translation>GBPUSD,H1</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>شريط الحالة</translation>
    </message>
    <message>
        <source>Charts Bar</source>
        <translation>شريط الرسوم البيانية</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>Market Watch</source>
        <translation>مراقبة السوق</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>Data Window</source>
        <translation>نافذة البيانات</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>Strategy Tester</source>
        <translation>مختبر الاستراتيجيات</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>المحادثات</translation>
    </message>
    <message>
        <source>Alt+M</source>
        <translation>Alt+M</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>التقارير</translation>
    </message>
    <message>
        <source>Alt+E</source>
        <translation>Alt+E</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>Navigator</source>
        <translation>المستكشف</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Bengali</source>
        <translation>البنغالية</translation>
    </message>
    <message>
        <source>Bulgarian</source>
        <translation>البلغارية</translation>
    </message>
    <message>
        <source>Chinese (Simplified)</source>
        <translation>الصينية (المبسطة)</translation>
    </message>
    <message>
        <source>Chinese (Traditional)</source>
        <translation>الصينية (التقليدية)</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>الكرواتية</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>التشيكية</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>الدنماركية</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>الهولندية</translation>
    </message>
    <message>
        <source>English</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>الإستونية</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>الفنلندية</translation>
    </message>
    <message>
        <source>French</source>
        <translation>الفرنسية</translation>
    </message>
    <message>
        <source>Georgian</source>
        <translation>الجورجية</translation>
    </message>
    <message>
        <source>German</source>
        <translation>الألمانية</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>اليونانية</translation>
    </message>
    <message>
        <source>Hausa</source>
        <translation>الهوسا</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>العبرية</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>الهندية</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>المجرية</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>الإندونيسية</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>الإيطالية</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>اليابانية</translation>
    </message>
    <message>
        <source>Javanese</source>
        <translation>الجاوية</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>الكورية</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>اللاتفية</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>الليتوانية</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>الملايوية</translation>
    </message>
    <message>
        <source>Marathi</source>
        <translation>الماراثية</translation>
    </message>
    <message>
        <source>Mongolian</source>
        <translation>المنغولية</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>الفارسية</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>قياسي</translation>
    </message>
    <message>
        <source>Line Studies</source>
        <translation>أدوات الرسم</translation>
    </message>
    <message>
        <source>TimeFrames</source>
        <translation>الأطر الزمنية</translation>
    </message>
    <message>
        <source>Williams&apos; Percent Range</source>
        <translation>نطاق ويليامز المئوي</translation>
    </message>
    <message>
        <source>Volumes</source>
        <translation>أحجام التداول</translation>
    </message>
    <message>
        <source>Variable Index Dynamic Average</source>
        <translation>المتوسط الديناميكي بمؤشر متغير</translation>
    </message>
    <message>
        <source>Triple Exponential Moving Average</source>
        <translation>المتوسط المتحرك الأسي الثلاثي</translation>
    </message>
    <message>
        <source>Triple Exponential Average</source>
        <translation>المتوسط الأسي الثلاثي</translation>
    </message>
    <message>
        <source>Adaptive Moving Average</source>
        <translation>المتوسط المتحرك التكيفي</translation>
    </message>
    <message>
        <source>Average Directional Movement Index</source>
        <translation>مؤشر متوسط الحركة الاتجاهية</translation>
    </message>
    <message>
        <source>Average Directional Movement Index Wilder</source>
        <translation>مؤشر متوسط الحركة الاتجاهية (وايلدر)</translation>
    </message>
    <message>
        <source>Bollinger Bands</source>
        <translation>نطاقات بولينجر</translation>
    </message>
    <message>
        <source>Double Exponential Moving Average</source>
        <translation>المتوسط المتحرك الأسي المزدوج</translation>
    </message>
    <message>
        <source>Envelopes</source>
        <translation>المغلفات</translation>
    </message>
    <message>
        <source>Fractal Adaptive Moving Average</source>
        <translation>المتوسط المتحرك التكيفي الكسري</translation>
    </message>
    <message>
        <source>Ichimoku Kinko Hyo</source>
        <translation>إيشيموكو كينكو هيو</translation>
    </message>
    <message>
        <source>Moving Average</source>
        <translation>المتوسط المتحرك</translation>
    </message>
    <message>
        <source>Parabolic SAR</source>
        <translation>بارابوليك سار</translation>
    </message>
    <message>
        <source>Standard Deviation</source>
        <translation>الانحراف المعياري</translation>
    </message>
    <message>
        <source>Average True Range</source>
        <translation>متوسط المدى الحقيقي</translation>
    </message>
    <message>
        <source>Bears Power</source>
        <translation>قوة الدببة</translation>
    </message>
    <message>
        <source>Bulls Power</source>
        <translation>قوة الثيران</translation>
    </message>
    <message>
        <source>Chaikin Oscillator</source>
        <translation>مذبذب تشايكن</translation>
    </message>
    <message>
        <source>Commodity Channel Index</source>
        <translation>مؤشر قناة السلع</translation>
    </message>
    <message>
        <source>DeMarker</source>
        <translation>ديماركر</translation>
    </message>
    <message>
        <source>Force Index</source>
        <translation>مؤشر القوة</translation>
    </message>
    <message>
        <source>MACD</source>
        <translation>MACD</translation>
    </message>
    <message>
        <source>Momentum</source>
        <translation>الزخم</translation>
    </message>
    <message>
        <source>Moving Average of Oscillator</source>
        <translation>المتوسط المتحرك للمذبذب</translation>
    </message>
    <message>
        <source>Relative Vigor Index</source>
        <translation>مؤشر الحيوية النسبية</translation>
    </message>
    <message>
        <source>Stochastic Oscillator</source>
        <translation>مذبذب ستوكاستيك</translation>
    </message>
    <message>
        <source>Accumulation/Distribution</source>
        <translation>التجميع/التوزيع</translation>
    </message>
    <message>
        <source>Money Flow Index</source>
        <translation>مؤشر تدفق الأموال</translation>
    </message>
    <message>
        <source>On Balance Volume</source>
        <translation>حجم التوازن</translation>
    </message>
    <message>
        <source>Accelerator Oscillator</source>
        <translation>مذبذب التسارع</translation>
    </message>
    <message>
        <source>Alligator</source>
        <translation>التمساح</translation>
    </message>
    <message>
        <source>Awesome Oscillator</source>
        <translation>المذبذب الرائع</translation>
    </message>
    <message>
        <source>Fractals</source>
        <translation>الفراكتلات</translation>
    </message>
    <message>
        <source>Gator Oscillator</source>
        <translation>مذبذب جاتور</translation>
    </message>
    <message>
        <source>Market Facilitation Index</source>
        <translation>مؤشر تسهيل السوق</translation>
    </message>
    <message>
        <source>Accelerator</source>
        <translation>المسرّع</translation>
    </message>
    <message>
        <source>AD</source>
        <translation>AD</translation>
    </message>
    <message>
        <source>ADX</source>
        <translation>ADX</translation>
    </message>
    <message>
        <source>ADXW</source>
        <translation>ADXW</translation>
    </message>
    <message>
        <source>AMA</source>
        <translation>AMA</translation>
    </message>
    <message>
        <source>ASI</source>
        <translation>ASI</translation>
    </message>
    <message>
        <source>ATR</source>
        <translation>ATR</translation>
    </message>
    <message>
        <source>Awesome_Oscillator</source>
        <translation>Awesome_Oscillator</translation>
    </message>
    <message>
        <source>BB</source>
        <translation>BB</translation>
    </message>
    <message>
        <source>Bears</source>
        <translation>الدببة</translation>
    </message>
    <message>
        <source>Bulls</source>
        <translation>الثيران</translation>
    </message>
    <message>
        <source>BW-ZoneTrade</source>
        <translation>BW-ZoneTrade</translation>
    </message>
    <message>
        <source>FlameChart</source>
        <translation>FlameChart</translation>
    </message>
    <message>
        <source>CCI</source>
        <translation>CCI</translation>
    </message>
    <message>
        <source>CHO</source>
        <translation>CHO</translation>
    </message>
    <message>
        <source>CHV</source>
        <translation>CHV</translation>
    </message>
    <message>
        <source>ColorBars</source>
        <translation>ColorBars</translation>
    </message>
    <message>
        <source>ColorCandlesDaily</source>
        <translation>ColorCandlesDaily</translation>
    </message>
    <message>
        <source>ColorLine</source>
        <translation>ColorLine</translation>
    </message>
    <message>
        <source>Custom Moving Average</source>
        <translation>المتوسط المتحرك المخصص</translation>
    </message>
    <message>
        <source>DEMA</source>
        <translation>DEMA</translation>
    </message>
    <message>
        <source>DPO</source>
        <translation>DPO</translation>
    </message>
    <message>
        <source>Force_Index</source>
        <translation>Force_Index</translation>
    </message>
    <message>
        <source>FrAMA</source>
        <translation>FrAMA</translation>
    </message>
    <message>
        <source>Gator</source>
        <translation>جاتور</translation>
    </message>
    <message>
        <source>Gator_2</source>
        <translation>Gator_2</translation>
    </message>
    <message>
        <source>Heiken_ashi</source>
        <translation>Heiken_ashi</translation>
    </message>
    <message>
        <source>Ichimoku</source>
        <translation>إيشيموكو</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>خط عمودي</translation>
    </message>
    <message>
        <source>Fibonacci Retracement</source>
        <translation>تصحيح فيبوناتشي</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>خط أفقي</translation>
    </message>
    <message>
        <source>Trendline</source>
        <translation>خط الاتجاه</translation>
    </message>
    <message>
        <source>Trend By Angle</source>
        <translation>خط اتجاه بزاوية</translation>
    </message>
    <message>
        <source>Cycle Lines</source>
        <translation>خطوط الدورة</translation>
    </message>
    <message>
        <source>Arrowed Line</source>
        <translation>خط بسهم</translation>
    </message>
    <message>
        <source>Equidistant Channel</source>
        <translation>قناة متساوية الأبعاد</translation>
    </message>
    <message>
        <source>Regression Channel</source>
        <translation>قناة الانحدار</translation>
    </message>
    <message>
        <source>Andrews Pitchfork</source>
        <translation>شوكة أندروز</translation>
    </message>
    <message>
        <source>Gann Line</source>
        <translation>خط جان</translation>
    </message>
    <message>
        <source>Gann Fan</source>
        <translation>مروحة جان</translation>
    </message>
    <message>
        <source>Gann Grid</source>
        <translation>شبكة جان</translation>
    </message>
    <message>
        <source>Fibonacci Time Zones</source>
        <translation>المناطق الزمنية لفيبوناتشي</translation>
    </message>
    <message>
        <source>Fibonacci Fan</source>
        <translation>مروحة فيبوناتشي</translation>
    </message>
    <message>
        <source>Fibonacci Arcs</source>
        <translation>أقواس فيبوناتشي</translation>
    </message>
    <message>
        <source>Fibonacci Channel</source>
        <translation>قناة فيبوناتشي</translation>
    </message>
    <message>
        <source>Fibonacci Expansion</source>
        <translation>امتداد فيبوناتشي</translation>
    </message>
    <message>
        <source>Elliott Motive Wave</source>
        <translation>موجة إليوت الدافعة</translation>
    </message>
    <message>
        <source>Elliott Corrective Wave</source>
        <translation>موجة إليوت التصحيحية</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>مستطيل</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>مثلث</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>شكل بيضاوي</translation>
    </message>
    <message>
        <source>Thumbs up</source>
        <translation>إبهام لأعلى</translation>
    </message>
    <message>
        <source>Thumbs Down</source>
        <translation>إبهام لأسفل</translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation>سهم لأعلى</translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation>سهم لأسفل</translation>
    </message>
    <message>
        <source>Stop Sign</source>
        <translation>علامة توقف</translation>
    </message>
    <message>
        <source>Check Sign</source>
        <translation>علامة صواب</translation>
    </message>
    <message>
        <source>Left Price Label</source>
        <translation>ملصق السعر الأيسر</translation>
    </message>
    <message>
        <source>Right Price Label</source>
        <translation>ملصق السعر الأيمن</translation>
    </message>
    <message>
        <source>Buy Sign</source>
        <translation>علامة شراء</translation>
    </message>
    <message>
        <source>Sell Sign</source>
        <translation>علامة بيع</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>سهم</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>نص</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>ملصق</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>زر</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>رسم بياني</translation>
    </message>
    <message>
        <source>Bitmap</source>
        <translation>صورة نقطية</translation>
    </message>
    <message>
        <source>Bitmap Label</source>
        <translation>ملصق صورة نقطية</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>حقل تحرير</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>حدث</translation>
    </message>
    <message>
        <source>Rectangle Label</source>
        <translation>ملصق مستطيل</translation>
    </message>
    <message>
        <source>ExpertMACD</source>
        <translation>ExpertMACD</translation>
    </message>
    <message>
        <source>ExpertMAMA</source>
        <translation>ExpertMAMA</translation>
    </message>
    <message>
        <source>ExpertMAPSAR</source>
        <translation>ExpertMAPSAR</translation>
    </message>
    <message>
        <source>ExpertMAPSARSizeOptimized</source>
        <translation>ExpertMAPSARSizeOptimized</translation>
    </message>
    <message>
        <source>ChartInChart</source>
        <translation>ChartInChart</translation>
    </message>
    <message>
        <source>AccountInfoSample</source>
        <translation>AccountInfoSample</translation>
    </message>
    <message>
        <source>ArrayDoubleSample</source>
        <translation>ArrayDoubleSample</translation>
    </message>
    <message>
        <source>CanvasSample</source>
        <translation>CanvasSample</translation>
    </message>
    <message>
        <source>HistogramChartSample</source>
        <translation>HistogramChartSample</translation>
    </message>
    <message>
        <source>LineChartSample</source>
        <translation>LineChartSample</translation>
    </message>
    <message>
        <source>Depth of Market</source>
        <translation>عمق السوق</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <translation>Alt+B</translation>
    </message>
    <message>
        <source>Indicator List</source>
        <translation>قائمة المؤشرات</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Expert List</source>
        <translation>قائمة المستشارين الخبراء</translation>
    </message>
    <message>
        <source>Bar Chart</source>
        <translation>رسم الأعمدة</translation>
    </message>
    <message>
        <source>Alt+1</source>
        <translation>Alt+1</translation>
    </message>
    <message>
        <source>Candlesticks</source>
        <translation>الشموع اليابانية</translation>
    </message>
    <message>
        <source>Alt+2</source>
        <translation>Alt+2</translation>
    </message>
    <message>
        <source>Line Chart</source>
        <translation>رسم خطي</translation>
    </message>
    <message>
        <source>Alt+3</source>
        <translation>Alt+3</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>الشبكة</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Auto Scroll</source>
        <translation>التمرير التلقائي</translation>
    </message>
    <message>
        <source>Chart shift</source>
        <translation>إزاحة الرسم البياني</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Tick Volumes</source>
        <translation>أحجام التيك</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Trade Levels</source>
        <translation>مستويات التداول</translation>
    </message>
    <message>
        <source>Trade History</source>
        <translation>سجل التداول</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Step by Step</source>
        <translation>خطوة بخطوة</translation>
    </message>
    <message>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>الخصائص</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>Object List</source>
        <translation>قائمة الكائنات</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Delete Last</source>
        <translation>حذف الأخير</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Delete All Selected</source>
        <translation>حذف كل العناصر المحددة</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Delete All Arrows</source>
        <translation>حذف كل الأسهم</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>حذف الكل</translation>
    </message>
    <message>
        <source>Unselect All</source>
        <translation>إلغاء تحديد الكل</translation>
    </message>
    <message>
        <source>Undo Delete</source>
        <translation>التراجع عن الحذف</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>دقيقة واحدة</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 دقائق</translation>
    </message>
    <message>
        <source>15 Minutes</source>
        <translation>15 دقيقة</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 دقيقة</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>ساعة واحدة</translation>
    </message>
    <message>
        <source>4 Hour</source>
        <translation>4 ساعات</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>يومي</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>أسبوعي</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>شهري</translation>
    </message>
    <message>
        <source>2 Minutes</source>
        <translation>دقيقتان</translation>
    </message>
    <message>
        <source>3 Minutes</source>
        <translation>3 دقائق</translation>
    </message>
    <message>
        <source>4 Minutes</source>
        <translation>4 دقائق</translation>
    </message>
    <message>
        <source>6 Minutes</source>
        <translation>6 دقائق</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 دقائق</translation>
    </message>
    <message>
        <source>12 Minutes</source>
        <translation>12 دقيقة</translation>
    </message>
    <message>
        <source>20 Minutes</source>
        <translation>20 دقيقة</translation>
    </message>
    <message>
        <source>2 Hours</source>
        <translation>ساعتان</translation>
    </message>
    <message>
        <source>3 Hours</source>
        <translation>3 ساعات</translation>
    </message>
    <message>
        <source>4 Hours</source>
        <translation>4 ساعات</translation>
    </message>
    <message>
        <source>6 Hours</source>
        <translation>6 ساعات</translation>
    </message>
    <message>
        <source>8 Hours</source>
        <translation>8 ساعات</translation>
    </message>
    <message>
        <source>12 Hours</source>
        <translation>12 ساعة</translation>
    </message>
    <message>
        <source>Save Template</source>
        <translation>حفظ القالب</translation>
    </message>
    <message>
        <source>Load Template</source>
        <translation>تحميل قالب</translation>
    </message>
    <message>
        <source>BollingerBands</source>
        <translation>BollingerBands</translation>
    </message>
    <message>
        <source>New Order</source>
        <translation>أمر جديد</translation>
    </message>
    <message>
        <source>Place New Order</source>
        <translation>إرسال أمر جديد</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Strategy Tester Agents Manager</source>
        <translation>مدير وكلاء مختبر الاستراتيجيات</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>Script Editor</source>
        <translation>محرر البرامج النصية</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>Task Manager</source>
        <translation>مدير المهام</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Global Variables</source>
        <translation>المتغيرات العامة</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Market</source>
        <translation>المتجر</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>الإشارات</translation>
    </message>
    <message>
        <source>Virtual Hosting</source>
        <translation>الاستضافة الافتراضية</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>الخيارات</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Tile Windows</source>
        <translation>تجانب النوافذ</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>تتالي النوافذ</translation>
    </message>
    <message>
        <source>Tile Horizontally</source>
        <translation>تجانب أفقي</translation>
    </message>
    <message>
        <source>Tile Vertically</source>
        <translation>تجانب عمودي</translation>
    </message>
    <message>
        <source>Arrange Icons</source>
        <translation>ترتيب الأيقونات</translation>
    </message>
    <message>
        <source>2160p</source>
        <translation>2160p</translation>
    </message>
    <message>
        <source>1440p</source>
        <translation>1440p</translation>
    </message>
    <message>
        <source>1080p</source>
        <translation>1080p</translation>
    </message>
    <message>
        <source>720p</source>
        <translation>720p</translation>
    </message>
    <message>
        <source>480p</source>
        <translation>480p</translation>
    </message>
    <message>
        <source>360p</source>
        <translation>360p</translation>
    </message>
    <message>
        <source>Help Topics</source>
        <translation>مواضيع المساعدة</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>What&apos;s New</source>
        <translation>ما الجديد</translation>
    </message>
    <message>
        <source>Trading platform overview and first steps</source>
        <translation>نظرة عامة على منصة التداول والخطوات الأولى</translation>
    </message>
    <message>
        <source>Where to find a trading robot?</source>
        <translation>أين تجد روبوت تداول؟</translation>
    </message>
    <message>
        <source>How to purchase apps from the Market?</source>
        <translation>كيف تشتري التطبيقات من المتجر؟</translation>
    </message>
    <message>
        <source>Trading Signals and copy trading</source>
        <translation>إشارات التداول والتداول بالنسخ</translation>
    </message>
    <message>
        <source>Virtual Hosting for 24/7 trading</source>
        <translation>الاستضافة الافتراضية للتداول على مدار الساعة</translation>
    </message>
    <message>
        <source>Community Website</source>
        <translation>موقع المجتمع</translation>
    </message>
    <message>
        <source>Web Trader</source>
        <translation>منصة التداول عبر الويب</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>التوثيق</translation>
    </message>
    <message>
        <source>Articles</source>
        <translation>المقالات</translation>
    </message>
    <message>
        <source>Code Base</source>
        <translation>قاعدة الأكواد</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>الوظائف</translation>
    </message>
    <message>
        <source>Forum</source>
        <translation>المنتدى</translation>
    </message>
    <message>
        <source>Desktop Terminal for Laptops</source>
        <translation>منصة سطح المكتب للحواسيب المحمولة</translation>
    </message>
    <message>
        <source>Desktop Terminal for Workstations</source>
        <translation>منصة سطح المكتب لمحطات العمل</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Calendar App for Phones</source>
        <translation>تطبيق التقويم للهواتف</translation>
    </message>
    <message>
        <source>Calendar App for Tablets</source>
        <translation>تطبيق التقويم للأجهزة اللوحية</translation>
    </message>
    <message>
        <source>Calendar App (Direct Download)</source>
        <translation>تطبيق التقويم (تنزيل مباشر)</translation>
    </message>
    <message>
        <source>Channels App for Phones</source>
        <translation>تطبيق القنوات للهواتف</translation>
    </message>
    <message>
        <source>Channels App for Tablets</source>
        <translation>تطبيق القنوات للأجهزة اللوحية</translation>
    </message>
    <message>
        <source>Channels App (Direct Download)</source>
        <translation>تطبيق القنوات (تنزيل مباشر)</translation>
    </message>
    <message>
        <source>Mobile Terminal for Phones</source>
        <translation>منصة التداول للهواتف</translation>
    </message>
    <message>
        <source>Mobile Terminal for Tablets</source>
        <translation>منصة التداول للأجهزة اللوحية</translation>
    </message>
    <message>
        <source>Mobile Terminal (Direct Download)</source>
        <translation>منصة التداول للجوال (تنزيل مباشر)</translation>
    </message>
    <message>
        <source>Latest Release Version</source>
        <translation>أحدث إصدار مستقر</translation>
    </message>
    <message>
        <source>Latest Beta Version</source>
        <translation>أحدث إصدار تجريبي</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>مؤشر الفأرة</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>خطوط التقاطع</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>1 Minute chart</source>
        <translation>رسم بياني لدقيقة واحدة</translation>
    </message>
    <message>
        <source>M5</source>
        <translation>M5</translation>
    </message>
    <message>
        <source>M15</source>
        <translation>M15</translation>
    </message>
    <message>
        <source>15 minutes chart</source>
        <translation>رسم بياني لـ 15 دقيقة</translation>
    </message>
    <message>
        <source>M30</source>
        <translation>M30</translation>
    </message>
    <message>
        <source>H1</source>
        <translation>H1</translation>
    </message>
    <message>
        <source>H4</source>
        <translation>H4</translation>
    </message>
    <message>
        <source>D1</source>
        <translation>D1</translation>
    </message>
    <message>
        <source>W1</source>
        <translation>W1</translation>
    </message>
    <message>
        <source>MN</source>
        <translation>MN</translation>
    </message>
    <message>
        <source>ZOOMIN</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>ZOOMOUT</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>اتصال</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>قطع الاتصال</translation>
    </message>
    <message>
        <source>Open Demo</source>
        <translation>فتح حساب تجريبي</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>تغيير كلمة المرور</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>الرسوم البيانية</translation>
    </message>
    <message>
        <source>Copy Trading</source>
        <translation>التداول بالنسخ</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>اليومية</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>التقويم</translation>
    </message>
    <message>
        <source>Client Terminal</source>
        <translation>Client Terminal</translation>
    </message>
    <message>
        <source>Search market</source>
        <translation>البحث في السوق</translation>
    </message>
    <message>
        <source>Default Colors</source>
        <translation>الألوان الافتراضية</translation>
    </message>
    <message>
        <source>Logins</source>
        <translation>تسجيلات الدخول</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>حذف الحساب</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this account?</source>
        <translation>هل أنت متأكد أنك تريد حذف هذا الحساب؟</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Failed to translate.</source>
        <translation>تعذّر تحميل الترجمة.</translation>
    </message>
    <message>
        <source>Login fail</source>
        <translation>فشل تسجيل الدخول</translation>
    </message>
    <message>
        <source>Connecting to trade server failed. Try again your login.</source>
        <translation>فشل الاتصال بخادم التداول. حاول تسجيل الدخول مرة أخرى.</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>رسم تصحيح فيبوناتشي</translation>
    </message>
    <message>
        <source>Click on the highest Candle in chart first.</source>
        <translation>انقر أولاً على أعلى شمعة في الرسم البياني.</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>عمليات التداول مقيدة في وضع القراءة فقط.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>تحذير</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Authorization allows to get access to the trade account</source>
        <translation>يتيح تسجيل الدخول الوصول إلى حساب التداول</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>رقم الحساب:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>كلمة المرور:</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>حفظ كلمة المرور</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>الخادم:</translation>
    </message>
</context>
<context>
    <name>New_Order</name>
    <message>
        <source>New Order</source>
        <translation>أمر جديد</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>الرمز:</translation>
    </message>
</context>
<context>
    <name>OpenDemoDlg</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Create a Demo Account&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;إنشاء حساب تجريبي&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation>الاسم الأول:</translation>
    </message>
    <message>
        <source>LastName:</source>
        <translation>اسم العائلة:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>البريد الإلكتروني:</translation>
    </message>
    <message>
        <source>Phone Number:</source>
        <translation>رقم الهاتف:</translation>
    </message>
    <message>
        <source>Leverage:</source>
        <translation>الرافعة المالية:</translation>
    </message>
    <message>
        <source>Deposit:</source>
        <translation>مبلغ الإيداع:</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Accept&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;أوافق&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Copy To Clipboard</source>
        <translation>نسخ إلى الحافظة</translation>
    </message>
    <message>
        <source>Proceed to Login</source>
        <translation>المتابعة إلى تسجيل الدخول</translation>
    </message>
    <message>
        <source>Please waitting while processing...</source>
        <translation>يرجى الانتظار أثناء المعالجة...</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>تسجيل</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>رقم الحساب:</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>كلمة المرور الرئيسية:</translation>
    </message>
    <message>
        <source>Read-Only Password:</source>
        <translation>كلمة مرور القراءة فقط:</translation>
    </message>
    <message>
        <source>ServerName:</source>
        <translation>اسم الخادم:</translation>
    </message>
    <message>
        <source>I accept Terms &amp; Conditions for Opening This Demo Account</source>
        <translation>أوافق على الشروط والأحكام الخاصة بفتح هذا الحساب التجريبي</translation>
    </message>
    <message>
        <source>Open demo account</source>
        <translation>فتح حساب تجريبي</translation>
    </message>
    <message>
        <source>Demo Account</source>
        <translation>حساب تجريبي</translation>
    </message>
    <message>
        <source>Server is not available</source>
        <translation>الخادم غير متاح</translation>
    </message>
    <message>
        <source>Deposit is not available</source>
        <translation>مبلغ الإيداع غير متاح</translation>
    </message>
    <message>
        <source>Leverage is not available</source>
        <translation>الرافعة المالية غير متاحة</translation>
    </message>
    <message>
        <source>Please check accept button</source>
        <translation>يرجى تحديد خانة الموافقة</translation>
    </message>
    <message>
        <source>Please input first name correctly</source>
        <translation>يرجى إدخال الاسم الأول بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input last name correctly</source>
        <translation>يرجى إدخال اسم العائلة بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input email correctly</source>
        <translation>يرجى إدخال البريد الإلكتروني بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input phone number correctly</source>
        <translation>يرجى إدخال رقم الهاتف بشكل صحيح</translation>
    </message>
    <message>
        <source>No connection with Server</source>
        <translation>لا يوجد اتصال بالخادم</translation>
    </message>
    <message>
        <source>Can not create demo account!</source>
        <translation>تعذّر إنشاء الحساب التجريبي!</translation>
    </message>
</context>
</TS>
