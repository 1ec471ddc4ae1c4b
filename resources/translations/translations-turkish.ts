<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Quolbin</source>
        <translation>Quolbin</translation>
    </message>
    <message>
        <source>Version 1.1.38</source>
        <translation>Sürüm 1.1.38</translation>
    </message>
    <message>
        <source>Last Updated: 17 March 2025</source>
        <translation>Son Güncelleme: 17 Mart 2025</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quolbin is only a (Fintech) software technology, We do not offer Financial Brokerage.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quolbin yalnızca bir (finansal teknoloji) yazılımıdır; aracı kurum hizmeti sunmuyoruz.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Son kullanıcı lisans sözleşmesi</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change Password</source>
        <translation>Şifre Değiştir</translation>
    </message>
    <message>
        <source>Main Password</source>
        <translation>Ana Şifre</translation>
    </message>
    <message>
        <source>Read-Only Password</source>
        <translation>Salt Okunur Şifre</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>Ana Şifre:</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>Yeni Şifre:</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>Şifreyi Onayla:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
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
        <translation>&amp;Dosya</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Araçlar</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Pencere</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Görünüm</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Yardım</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Araç Kutusu</translation>
    </message>
    <message>
        <source>Trade</source>
        <translation>İşlem</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Geçmiş</translation>
    </message>
    <message>
        <source>Net Trade</source>
        <translation>Net İşlem</translation>
    </message>
    <message>
        <source>Markets</source>
        <translation>Piyasalar</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>Semboller</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Hesaplar</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Sunucu</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Hesap No</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Araç Çubuğu</translation>
    </message>
    <message>
        <source>toolBar_2</source>
        <translation>Araç Çubuğu 2</translation>
    </message>
    <message>
        <source>toolBar_3</source>
        <translation>Araç Çubuğu 3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation>Ctrl+F4</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Kaydet</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save as Picture</source>
        <translation>Resim Olarak Kaydet</translation>
    </message>
    <message>
        <source>Open Data Folder</source>
        <translation>Veri Klasörünü Aç</translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation>Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Yazdır</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Baskı Önizleme</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>Yazıcı Ayarları</translation>
    </message>
    <message>
        <source>Open an Account</source>
        <translation>Hesap Aç</translation>
    </message>
    <message>
        <source>Deposit</source>
        <translation>Para Yatır</translation>
    </message>
    <message>
        <source>Withdrawal</source>
        <translation>Para Çek</translation>
    </message>
    <message>
        <source>Connect to Trade server</source>
        <translation>İşlem Sunucusuna Bağlan</translation>
    </message>
    <message>
        <source>Login to Web Trader</source>
        <translation>Web İşlem Platformuna Giriş</translation>
    </message>
    <message>
        <source>Community Login</source>
        <translation>Topluluk Girişi</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Çıkış</translation>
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
        <translation>Sonraki</translation>
    </message>
    <message>
        <source>Ctrl+F5</source>
        <translation>Ctrl+F5</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Önceki</translation>
    </message>
    <message>
        <source>Shift+F5</source>
        <translation>Shift+F5</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Farklı Kaydet</translation>
    </message>
    <message>
        <source>British Pound</source>
        <translation>İngiliz Sterlini</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Varsayılan</translation>
    </message>
    <message>
        <source>Euro</source>
        <translation>Euro</translation>
    </message>
    <message>
        <source>Market Overview</source>
        <translation>Piyasa Özeti</translation>
    </message>
    <message>
        <source>GBPUSD,H1</source>
        <translation>GBPUSD,H1</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>Durum Çubuğu</translation>
    </message>
    <message>
        <source>Charts Bar</source>
        <translation>Grafik Çubuğu</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>Market Watch</source>
        <translation>Piyasa İzleme</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>Data Window</source>
        <translation>Veri Penceresi</translation>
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
        <translation>Strateji Test Aracı</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>Sohbetler</translation>
    </message>
    <message>
        <source>Alt+M</source>
        <translation>Alt+M</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Raporlar</translation>
    </message>
    <message>
        <source>Alt+E</source>
        <translation>Alt+E</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Tam Ekran</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>Navigator</source>
        <translation>Gezgin</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arapça</translation>
    </message>
    <message>
        <source>Bengali</source>
        <translation>Bengalce</translation>
    </message>
    <message>
        <source>Bulgarian</source>
        <translation>Bulgarca</translation>
    </message>
    <message>
        <source>Chinese (Simplified)</source>
        <translation>Çince (Basitleştirilmiş)</translation>
    </message>
    <message>
        <source>Chinese (Traditional)</source>
        <translation>Çince (Geleneksel)</translation>
    </message>
    <message>
        <source>Croatian</source>
        <translation>Hırvatça</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>Çekçe</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>Danca</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>Felemenkçe</translation>
    </message>
    <message>
        <source>English</source>
        <translation>İngilizce</translation>
    </message>
    <message>
        <source>Estonian</source>
        <translation>Estonca</translation>
    </message>
    <message>
        <source>Finnish</source>
        <translation>Fince</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Fransızca</translation>
    </message>
    <message>
        <source>Georgian</source>
        <translation>Gürcüce</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Almanca</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Yunanca</translation>
    </message>
    <message>
        <source>Hausa</source>
        <translation>Hausaca</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>İbranice</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>Hintçe</translation>
    </message>
    <message>
        <source>Hungarian</source>
        <translation>Macarca</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Endonezce</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>İtalyanca</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japonca</translation>
    </message>
    <message>
        <source>Javanese</source>
        <translation>Cava Dili</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korece</translation>
    </message>
    <message>
        <source>Latvian</source>
        <translation>Letonca</translation>
    </message>
    <message>
        <source>Lithuanian</source>
        <translation>Litvanca</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Malayca</translation>
    </message>
    <message>
        <source>Marathi</source>
        <translation>Marathi Dili</translation>
    </message>
    <message>
        <source>Mongolian</source>
        <translation>Moğolca</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>Farsça</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standart</translation>
    </message>
    <message>
        <source>Line Studies</source>
        <translation>Çizim Araçları</translation>
    </message>
    <message>
        <source>TimeFrames</source>
        <translation>Zaman Dilimleri</translation>
    </message>
    <message>
        <source>Williams&apos; Percent Range</source>
        <translation>Williams Yüzde Aralığı</translation>
    </message>
    <message>
        <source>Volumes</source>
        <translation>Hacimler</translation>
    </message>
    <message>
        <source>Variable Index Dynamic Average</source>
        <translation>Değişken Endeksli Dinamik Ortalama</translation>
    </message>
    <message>
        <source>Triple Exponential Moving Average</source>
        <translation>Üçlü Üssel Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Triple Exponential Average</source>
        <translation>Üçlü Üssel Ortalama</translation>
    </message>
    <message>
        <source>Adaptive Moving Average</source>
        <translation>Uyarlanabilir Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Average Directional Movement Index</source>
        <translation>Ortalama Yönsel Hareket Endeksi</translation>
    </message>
    <message>
        <source>Average Directional Movement Index Wilder</source>
        <translation>Ortalama Yönsel Hareket Endeksi (Wilder)</translation>
    </message>
    <message>
        <source>Bollinger Bands</source>
        <translation>Bollinger Bantları</translation>
    </message>
    <message>
        <source>Double Exponential Moving Average</source>
        <translation>Çift Üssel Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Envelopes</source>
        <translation>Zarflar</translation>
    </message>
    <message>
        <source>Fractal Adaptive Moving Average</source>
        <translation>Fraktal Uyarlanabilir Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Ichimoku Kinko Hyo</source>
        <translation>Ichimoku Kinko Hyo</translation>
    </message>
    <message>
        <source>Moving Average</source>
        <translation>Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Parabolic SAR</source>
        <translation>Parabolik SAR</translation>
    </message>
    <message>
        <source>Standard Deviation</source>
        <translation>Standart Sapma</translation>
    </message>
    <message>
        <source>Average True Range</source>
        <translation>Ortalama Gerçek Aralık</translation>
    </message>
    <message>
        <source>Bears Power</source>
        <translation>Ayı Gücü</translation>
    </message>
    <message>
        <source>Bulls Power</source>
        <translation>Boğa Gücü</translation>
    </message>
    <message>
        <source>Chaikin Oscillator</source>
        <translation>Chaikin Osilatörü</translation>
    </message>
    <message>
        <source>Commodity Channel Index</source>
        <translation>Emtia Kanal Endeksi</translation>
    </message>
    <message>
        <source>DeMarker</source>
        <translation>DeMarker</translation>
    </message>
    <message>
        <source>Force Index</source>
        <translation>Güç Endeksi</translation>
    </message>
    <message>
        <source>MACD</source>
        <translation>MACD</translation>
    </message>
    <message>
        <source>Momentum</source>
        <translation>Momentum</translation>
    </message>
    <message>
        <source>Moving Average of Oscillator</source>
        <translation>Osilatörün Hareketli Ortalaması</translation>
    </message>
    <message>
        <source>Relative Vigor Index</source>
        <translation>Göreceli Canlılık Endeksi</translation>
    </message>
    <message>
        <source>Stochastic Oscillator</source>
        <translation>Stokastik Osilatör</translation>
    </message>
    <message>
        <source>Accumulation/Distribution</source>
        <translation>Birikim/Dağıtım</translation>
    </message>
    <message>
        <source>Money Flow Index</source>
        <translation>Para Akışı Endeksi</translation>
    </message>
    <message>
        <source>On Balance Volume</source>
        <translation>Denge Hacmi</translation>
    </message>
    <message>
        <source>Accelerator Oscillator</source>
        <translation>Hızlandırıcı Osilatör</translation>
    </message>
    <message>
        <source>Alligator</source>
        <translation>Alligator</translation>
    </message>
    <message>
        <source>Awesome Oscillator</source>
        <translation>Awesome Osilatör</translation>
    </message>
    <message>
        <source>Fractals</source>
        <translation>Fraktallar</translation>
    </message>
    <message>
        <source>Gator Oscillator</source>
        <translation>Gator Osilatörü</translation>
    </message>
    <message>
        <source>Market Facilitation Index</source>
        <translation>Piyasa Kolaylaştırma Endeksi</translation>
    </message>
    <message>
        <source>Accelerator</source>
        <translation>Hızlandırıcı</translation>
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
        <translation>Ayılar</translation>
    </message>
    <message>
        <source>Bulls</source>
        <translation>Boğalar</translation>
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
        <translation>Özel Hareketli Ortalama</translation>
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
        <translation>Gator</translation>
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
        <translation>Ichimoku</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>Dikey Çizgi</translation>
    </message>
    <message>
        <source>Fibonacci Retracement</source>
        <translation>Fibonacci Düzeltmesi</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>Yatay Çizgi</translation>
    </message>
    <message>
        <source>Trendline</source>
        <translation>Trend Çizgisi</translation>
    </message>
    <message>
        <source>Trend By Angle</source>
        <translation>Açıya Göre Trend</translation>
    </message>
    <message>
        <source>Cycle Lines</source>
        <translation>Döngü Çizgileri</translation>
    </message>
    <message>
        <source>Arrowed Line</source>
        <translation>Oklu Çizgi</translation>
    </message>
    <message>
        <source>Equidistant Channel</source>
        <translation>Eşit Aralıklı Kanal</translation>
    </message>
    <message>
        <source>Regression Channel</source>
        <translation>Regresyon Kanalı</translation>
    </message>
    <message>
        <source>Andrews Pitchfork</source>
        <translation>Andrews Dirgeni</translation>
    </message>
    <message>
        <source>Gann Line</source>
        <translation>Gann Çizgisi</translation>
    </message>
    <message>
        <source>Gann Fan</source>
        <translation>Gann Yelpazesi</translation>
    </message>
    <message>
        <source>Gann Grid</source>
        <translation>Gann Izgarası</translation>
    </message>
    <message>
        <source>Fibonacci Time Zones</source>
        <translation>Fibonacci Zaman Bölgeleri</translation>
    </message>
    <message>
        <source>Fibonacci Fan</source>
        <translation>Fibonacci Yelpazesi</translation>
    </message>
    <message>
        <source>Fibonacci Arcs</source>
        <translation>Fibonacci Yayları</translation>
    </message>
    <message>
        <source>Fibonacci Channel</source>
        <translation>Fibonacci Kanalı</translation>
    </message>
    <message>
        <source>Fibonacci Expansion</source>
        <translation>Fibonacci Genişlemesi</translation>
    </message>
    <message>
        <source>Elliott Motive Wave</source>
        <translation>Elliott İtki Dalgası</translation>
    </message>
    <message>
        <source>Elliott Corrective Wave</source>
        <translation>Elliott Düzeltme Dalgası</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Dikdörtgen</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Üçgen</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Elips</translation>
    </message>
    <message>
        <source>Thumbs up</source>
        <translation>Başparmak Yukarı</translation>
    </message>
    <message>
        <source>Thumbs Down</source>
        <translation>Başparmak Aşağı</translation>
    </message>
    <message>
        <source>Arrow Up</source>
        <translation>Yukarı Ok</translation>
    </message>
    <message>
        <source>Arrow Down</source>
        <translation>Aşağı Ok</translation>
    </message>
    <message>
        <source>Stop Sign</source>
        <translation>Dur İşareti</translation>
    </message>
    <message>
        <source>Check Sign</source>
        <translation>Onay İşareti</translation>
    </message>
    <message>
        <source>Left Price Label</source>
        <translation>Sol Fiyat Etiketi</translation>
    </message>
    <message>
        <source>Right Price Label</source>
        <translation>Sağ Fiyat Etiketi</translation>
    </message>
    <message>
        <source>Buy Sign</source>
        <translation>Alış İşareti</translation>
    </message>
    <message>
        <source>Sell Sign</source>
        <translation>Satış İşareti</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Metin</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiket</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Düğme</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Grafik</translation>
    </message>
    <message>
        <source>Bitmap</source>
        <translation>Bit Eşlem</translation>
    </message>
    <message>
        <source>Bitmap Label</source>
        <translation>Bit Eşlem Etiketi</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Düzenleme Kutusu</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Olay</translation>
    </message>
    <message>
        <source>Rectangle Label</source>
        <translation>Dikdörtgen Etiket</translation>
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
        <translation>Piyasa Derinliği</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <translation>Alt+B</translation>
    </message>
    <message>
        <source>Indicator List</source>
        <translation>Gösterge Listesi</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Expert List</source>
        <translation>Uzman Danışman Listesi</translation>
    </message>
    <message>
        <source>Bar Chart</source>
        <translation>Çubuk Grafik</translation>
    </message>
    <message>
        <source>Alt+1</source>
        <translation>Alt+1</translation>
    </message>
    <message>
        <source>Candlesticks</source>
        <translation>Mum Grafik</translation>
    </message>
    <message>
        <source>Alt+2</source>
        <translation>Alt+2</translation>
    </message>
    <message>
        <source>Line Chart</source>
        <translation>Çizgi Grafik</translation>
    </message>
    <message>
        <source>Alt+3</source>
        <translation>Alt+3</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Izgara</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Auto Scroll</source>
        <translation>Otomatik Kaydırma</translation>
    </message>
    <message>
        <source>Chart shift</source>
        <translation>Grafik Ötelemesi</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Tick Volumes</source>
        <translation>Tik Hacimleri</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Trade Levels</source>
        <translation>İşlem Seviyeleri</translation>
    </message>
    <message>
        <source>Trade History</source>
        <translation>İşlem Geçmişi</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Yakınlaştır</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Uzaklaştır</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Step by Step</source>
        <translation>Adım Adım</translation>
    </message>
    <message>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Özellikler</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>Object List</source>
        <translation>Nesne Listesi</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Delete Last</source>
        <translation>Sonuncuyu Sil</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Delete All Selected</source>
        <translation>Seçilenlerin Tümünü Sil</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Delete All Arrows</source>
        <translation>Tüm Okları Sil</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Tümünü Sil</translation>
    </message>
    <message>
        <source>Unselect All</source>
        <translation>Tüm Seçimleri Kaldır</translation>
    </message>
    <message>
        <source>Undo Delete</source>
        <translation>Silmeyi Geri Al</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1 Dakika</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 Dakika</translation>
    </message>
    <message>
        <source>15 Minutes</source>
        <translation>15 Dakika</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 Dakika</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1 Saat</translation>
    </message>
    <message>
        <source>4 Hour</source>
        <translation>4 Saat</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Haftalık</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Aylık</translation>
    </message>
    <message>
        <source>2 Minutes</source>
        <translation>2 Dakika</translation>
    </message>
    <message>
        <source>3 Minutes</source>
        <translation>3 Dakika</translation>
    </message>
    <message>
        <source>4 Minutes</source>
        <translation>4 Dakika</translation>
    </message>
    <message>
        <source>6 Minutes</source>
        <translation>6 Dakika</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 Dakika</translation>
    </message>
    <message>
        <source>12 Minutes</source>
        <translation>12 Dakika</translation>
    </message>
    <message>
        <source>20 Minutes</source>
        <translation>20 Dakika</translation>
    </message>
    <message>
        <source>2 Hours</source>
        <translation>2 Saat</translation>
    </message>
    <message>
        <source>3 Hours</source>
        <translation>3 Saat</translation>
    </message>
    <message>
        <source>4 Hours</source>
        <translation>4 Saat</translation>
    </message>
    <message>
        <source>6 Hours</source>
        <translation>6 Saat</translation>
    </message>
    <message>
        <source>8 Hours</source>
        <translation>8 Saat</translation>
    </message>
    <message>
        <source>12 Hours</source>
        <translation>12 Saat</translation>
    </message>
    <message>
        <source>Save Template</source>
        <translation>Şablonu Kaydet</translation>
    </message>
    <message>
        <source>Load Template</source>
        <translation>Şablon Yükle</translation>
    </message>
    <message>
        <source>BollingerBands</source>
        <translation>BollingerBands</translation>
    </message>
    <message>
        <source>New Order</source>
        <translation>Yeni Emir</translation>
    </message>
    <message>
        <source>Place New Order</source>
        <translation>Yeni Emir Ver</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Strategy Tester Agents Manager</source>
        <translation>Strateji Test Aracı Ajan Yöneticisi</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>Script Editor</source>
        <translation>Betik Düzenleyici</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>Task Manager</source>
        <translation>Görev Yöneticisi</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Global Variables</source>
        <translation>Genel Değişkenler</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>Market</source>
        <translation>Mağaza</translation>
    </message>
    <message>
        <source>Signals</source>
        <translation>Sinyaller</translation>
    </message>
    <message>
        <source>Virtual Hosting</source>
        <translation>Sanal Barındırma</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Seçenekler</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Tile Windows</source>
        <translation>Pencereleri Döşe</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Basamaklı Diz</translation>
    </message>
    <message>
        <source>Tile Horizontally</source>
        <translation>Yatay Döşe</translation>
    </message>
    <message>
        <source>Tile Vertically</source>
        <translation>Dikey Döşe</translation>
    </message>
    <message>
        <source>Arrange Icons</source>
        <translation>Simgeleri Düzenle</translation>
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
        <translation>Yardım Konuları</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>What&apos;s New</source>
        <translation>Yenilikler</translation>
    </message>
    <message>
        <source>Trading platform overview and first steps</source>
        <translation>İşlem platformuna genel bakış ve ilk adımlar</translation>
    </message>
    <message>
        <source>Where to find a trading robot?</source>
        <translation>Alım satım robotu nerede bulunur?</translation>
    </message>
    <message>
        <source>How to purchase apps from the Market?</source>
        <translation>Mağazadan uygulama nasıl satın alınır?</translation>
    </message>
    <message>
        <source>Trading Signals and copy trading</source>
        <translation>İşlem Sinyalleri ve kopya işlem</translation>
    </message>
    <message>
        <source>Virtual Hosting for 24/7 trading</source>
        <translation>7/24 işlem için Sanal Barındırma</translation>
    </message>
    <message>
        <source>Community Website</source>
        <translation>Topluluk Web Sitesi</translation>
    </message>
    <message>
        <source>Web Trader</source>
        <translation>Web İşlem Platformu</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>Belgeler</translation>
    </message>
    <message>
        <source>Articles</source>
        <translation>Makaleler</translation>
    </message>
    <message>
        <source>Code Base</source>
        <translation>Kod Tabanı</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>İş İlanları</translation>
    </message>
    <message>
        <source>Forum</source>
        <translation>Forum</translation>
    </message>
    <message>
        <source>Desktop Terminal for Laptops</source>
        <translation>Dizüstü Bilgisayarlar için Masaüstü Terminal</translation>
    </message>
    <message>
        <source>Desktop Terminal for Workstations</source>
        <translation>İş İstasyonları için Masaüstü Terminal</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Calendar App for Phones</source>
        <translation>Telefonlar için Takvim Uygulaması</translation>
    </message>
    <message>
        <source>Calendar App for Tablets</source>
        <translation>Tabletler için Takvim Uygulaması</translation>
    </message>
    <message>
        <source>Calendar App (Direct Download)</source>
        <translation>Takvim Uygulaması (Doğrudan İndirme)</translation>
    </message>
    <message>
        <source>Channels App for Phones</source>
        <translation>Telefonlar için Kanallar Uygulaması</translation>
    </message>
    <message>
        <source>Channels App for Tablets</source>
        <translation>Tabletler için Kanallar Uygulaması</translation>
    </message>
    <message>
        <source>Channels App (Direct Download)</source>
        <translation>Kanallar Uygulaması (Doğrudan İndirme)</translation>
    </message>
    <message>
        <source>Mobile Terminal for Phones</source>
        <translation>Telefonlar için Mobil Terminal</translation>
    </message>
    <message>
        <source>Mobile Terminal for Tablets</source>
        <translation>Tabletler için Mobil Terminal</translation>
    </message>
    <message>
        <source>Mobile Terminal (Direct Download)</source>
        <translation>Mobil Terminal (Doğrudan İndirme)</translation>
    </message>
    <message>
        <source>Latest Release Version</source>
        <translation>Son Kararlı Sürüm</translation>
    </message>
    <message>
        <source>Latest Beta Version</source>
        <translation>Son Beta Sürümü</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>İmleç</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>Artı İmleç</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>1 Minute chart</source>
        <translation>1 dakikalık grafik</translation>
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
        <translation>15 dakikalık grafik</translation>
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
        <translation>YAKINLAŞTIR</translation>
    </message>
    <message>
        <source>ZOOMOUT</source>
        <translation>UZAKLAŞTIR</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Bağlantıyı Kes</translation>
    </message>
    <message>
        <source>Open Demo</source>
        <translation>Demo Hesap Aç</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Şifre Değiştir</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>Grafikler</translation>
    </message>
    <message>
        <source>Copy Trading</source>
        <translation>Kopya İşlem</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Kayıtlar</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Takvim</translation>
    </message>
    <message>
        <source>Client Terminal</source>
        <translation>Client Terminal</translation>
    </message>
    <message>
        <source>Search market</source>
        <translation>Piyasada ara</translation>
    </message>
    <message>
        <source>Default Colors</source>
        <translation>Varsayılan Renkler</translation>
    </message>
    <message>
        <source>Logins</source>
        <translation>Girişler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>Hesabı Sil</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this account?</source>
        <translation>Bu hesabı silmek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Hata</translation>
    </message>
    <message>
        <source>Failed to translate.</source>
        <translation>Çeviri yüklenemedi.</translation>
    </message>
    <message>
        <source>Login fail</source>
        <translation>Giriş başarısız</translation>
    </message>
    <message>
        <source>Connecting to trade server failed. Try again your login.</source>
        <translation>İşlem sunucusuna bağlanılamadı. Lütfen yeniden giriş yapmayı deneyin.</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>Fibonacci Düzeltmesi Çiz</translation>
    </message>
    <message>
        <source>Click on the highest Candle in chart first.</source>
        <translation>Önce grafikteki en yüksek mumun üzerine tıklayın.</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>Salt okunur modda işlem yapılamaz.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Authorization allows to get access to the trade account</source>
        <translation>Yetkilendirme, işlem hesabına erişim sağlar</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Hesap No:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Şifre:</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Şifreyi Kaydet</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Sunucu:</translation>
    </message>
</context>
<context>
    <name>New_Order</name>
    <message>
        <source>New Order</source>
        <translation>Yeni Emir</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>Sembol:</translation>
    </message>
</context>
<context>
    <name>OpenDemoDlg</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Create a Demo Account&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Demo Hesap Oluştur&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation>Ad:</translation>
    </message>
    <message>
        <source>LastName:</source>
        <translation>Soyad:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-posta:</translation>
    </message>
    <message>
        <source>Phone Number:</source>
        <translation>Telefon Numarası:</translation>
    </message>
    <message>
        <source>Leverage:</source>
        <translation>Kaldıraç:</translation>
    </message>
    <message>
        <source>Deposit:</source>
        <translation>Yatırım Tutarı:</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Accept&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Kabul Ediyorum&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Copy To Clipboard</source>
        <translation>Panoya Kopyala</translation>
    </message>
    <message>
        <source>Proceed to Login</source>
        <translation>Girişe Devam Et</translation>
    </message>
    <message>
        <source>Please waitting while processing...</source>
        <translation>Lütfen bekleyin, işleminiz yapılıyor...</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Kaydol</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Hesap No:</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>Ana Şifre:</translation>
    </message>
    <message>
        <source>Read-Only Password:</source>
        <translation>Salt Okunur Şifre:</translation>
    </message>
    <message>
        <source>ServerName:</source>
        <translation>Sunucu Adı:</translation>
    </message>
    <message>
        <source>I accept Terms &amp; Conditions for Opening This Demo Account</source>
        <translation>Bu Demo Hesabın Açılmasına İlişkin Şartlar ve Koşulları Kabul Ediyorum</translation>
    </message>
    <message>
        <source>Open demo account</source>
        <translation>Demo hesap aç</translation>
    </message>
    <message>
        <source>Demo Account</source>
        <translation>Demo Hesap</translation>
    </message>
    <message>
        <source>Server is not available</source>
        <translation>Sunucu kullanılamıyor</translation>
    </message>
    <message>
        <source>Deposit is not available</source>
        <translation>Yatırım tutarı mevcut değil</translation>
    </message>
    <message>
        <source>Leverage is not available</source>
        <translation>Kaldıraç mevcut değil</translation>
    </message>
    <message>
        <source>Please check accept button</source>
        <translation>Lütfen kabul kutusunu işaretleyin</translation>
    </message>
    <message>
        <source>Please input first name correctly</source>
        <translation>Lütfen adınızı doğru girin</translation>
    </message>
    <message>
        <source>Please input last name correctly</source>
        <translation>Lütfen soyadınızı doğru girin</translation>
    </message>
    <message>
        <source>Please input email correctly</source>
        <translation>Lütfen e-posta adresinizi doğru girin</translation>
    </message>
    <message>
        <source>Please input phone number correctly</source>
        <translation>Lütfen telefon numaranızı doğru girin</translation>
    </message>
    <message>
        <source>No connection with Server</source>
        <translation>Sunucu ile bağlantı yok</translation>
    </message>
    <message>
        <source>Can not create demo account!</source>
        <translation>Demo hesap oluşturulamadı!</translation>
    </message>
</context>
</TS>
